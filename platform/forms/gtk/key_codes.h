// GDK's key values as the component model takes them: Win32's virtual-key numbers for
// key-downs, and the characters that Win32 makes of keys that an input method commits none
// for (Enter, Backspace, Escape, Ctrl with a letter). Plain tables, no GTK call.
#pragma once

#include "forms/controls.h"

namespace forms::gtk {

// The virtual-key number of a GDK key value; 0 for a key that has none.
KeyCode virtual_key(unsigned keyval) noexcept;

// The character that the key makes with the modifiers held, where an input method makes
// none: 13 for Enter (10 with Ctrl), 8 for Backspace (127 with Ctrl), 27 for Escape, 1 to 26
// for Ctrl with a letter, 27 to 29 for Ctrl with "[", "\" and "]". 0 for any other key and
// for every key with Alt held: such combinations never make a character.
char16_t control_character(unsigned keyval, ShiftState shift) noexcept;

} // namespace forms::gtk
