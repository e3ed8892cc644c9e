/*
 * Turns GDK key values into Win32 key numbers and into the control characters that some keys type.
 * The two functions are independent and keep no state: one names the key whatever the modifiers,
 * the other depends on Control and Alt. Both return 0 when they have nothing to give.
 */
#include "forms/gtk/key_codes.h"

#include <gdk/gdkkeysyms.h>

#include <array>

namespace forms::gtk {
namespace {

// Each entry below spells out this type so that std::array can deduce its element type and length.
// Several key values may share one number: semicolon and colon are the same key without and with
// Shift on a US layout, so both give 0xBA.
struct Translation {
    unsigned keyval;
    KeyCode key;
};

// Keys whose number does not follow from a range below. The punctuation keys take the
// numbers of a US layout.
constexpr std::array translations{
    Translation{GDK_KEY_BackSpace, 0x08},
    Translation{GDK_KEY_Tab, 0x09},
    Translation{GDK_KEY_ISO_Left_Tab, 0x09},
    Translation{GDK_KEY_Clear, 0x0C},
    Translation{GDK_KEY_Return, 0x0D},
    Translation{GDK_KEY_KP_Enter, 0x0D},
    Translation{GDK_KEY_Shift_L, 0x10},
    Translation{GDK_KEY_Shift_R, 0x10},
    Translation{GDK_KEY_Control_L, 0x11},
    Translation{GDK_KEY_Control_R, 0x11},
    Translation{GDK_KEY_Alt_L, 0x12},
    Translation{GDK_KEY_Alt_R, 0x12},
    Translation{GDK_KEY_ISO_Level3_Shift, 0x12},
    Translation{GDK_KEY_Pause, 0x13},
    Translation{GDK_KEY_Caps_Lock, 0x14},
    Translation{GDK_KEY_Escape, 0x1B},
    Translation{GDK_KEY_space, 0x20},
    Translation{GDK_KEY_KP_Space, 0x20},
    Translation{GDK_KEY_Page_Up, 0x21},
    Translation{GDK_KEY_KP_Page_Up, 0x21},
    Translation{GDK_KEY_Page_Down, 0x22},
    Translation{GDK_KEY_KP_Page_Down, 0x22},
    Translation{GDK_KEY_End, 0x23},
    Translation{GDK_KEY_KP_End, 0x23},
    Translation{GDK_KEY_Home, 0x24},
    Translation{GDK_KEY_KP_Home, 0x24},
    Translation{GDK_KEY_Left, 0x25},
    Translation{GDK_KEY_KP_Left, 0x25},
    Translation{GDK_KEY_Up, 0x26},
    Translation{GDK_KEY_KP_Up, 0x26},
    Translation{GDK_KEY_Right, 0x27},
    Translation{GDK_KEY_KP_Right, 0x27},
    Translation{GDK_KEY_Down, 0x28},
    Translation{GDK_KEY_KP_Down, 0x28},
    Translation{GDK_KEY_KP_Begin, 0x0C},
    Translation{GDK_KEY_Print, 0x2C},
    Translation{GDK_KEY_Insert, 0x2D},
    Translation{GDK_KEY_KP_Insert, 0x2D},
    Translation{GDK_KEY_Delete, 0x2E},
    Translation{GDK_KEY_KP_Delete, 0x2E},
    Translation{GDK_KEY_Super_L, 0x5B},
    Translation{GDK_KEY_Super_R, 0x5C},
    Translation{GDK_KEY_Menu, 0x5D},
    Translation{GDK_KEY_KP_Multiply, 0x6A},
    Translation{GDK_KEY_KP_Add, 0x6B},
    Translation{GDK_KEY_KP_Separator, 0x6C},
    Translation{GDK_KEY_KP_Subtract, 0x6D},
    Translation{GDK_KEY_KP_Decimal, 0x6E},
    Translation{GDK_KEY_KP_Divide, 0x6F},
    Translation{GDK_KEY_Num_Lock, 0x90},
    Translation{GDK_KEY_Scroll_Lock, 0x91},
    Translation{GDK_KEY_semicolon, 0xBA},
    Translation{GDK_KEY_colon, 0xBA},
    Translation{GDK_KEY_equal, 0xBB},
    Translation{GDK_KEY_plus, 0xBB},
    Translation{GDK_KEY_comma, 0xBC},
    Translation{GDK_KEY_less, 0xBC},
    Translation{GDK_KEY_minus, 0xBD},
    Translation{GDK_KEY_underscore, 0xBD},
    Translation{GDK_KEY_period, 0xBE},
    Translation{GDK_KEY_greater, 0xBE},
    Translation{GDK_KEY_slash, 0xBF},
    Translation{GDK_KEY_question, 0xBF},
    Translation{GDK_KEY_grave, 0xC0},
    Translation{GDK_KEY_asciitilde, 0xC0},
    Translation{GDK_KEY_bracketleft, 0xDB},
    Translation{GDK_KEY_braceleft, 0xDB},
    Translation{GDK_KEY_backslash, 0xDC},
    Translation{GDK_KEY_bar, 0xDC},
    Translation{GDK_KEY_bracketright, 0xDD},
    Translation{GDK_KEY_braceright, 0xDD},
    Translation{GDK_KEY_apostrophe, 0xDE},
    Translation{GDK_KEY_quotedbl, 0xDE},
};

// Maps a run of consecutive key values onto consecutive numbers. The caller must have checked that
// keyval is not below first, since the unsigned subtraction would wrap. For F5 it gives 0x70 + 4 =
// 0x74.
KeyCode offset(unsigned keyval, unsigned first, unsigned base) noexcept {
    return static_cast<KeyCode>(base + (keyval - first));
}

} // namespace

// Tries the contiguous ranges first and then searches the table from its start; 0 means that the
// key has no number here. Both letter cases give the capital's number, so a and A are both 0x41.
KeyCode virtual_key(unsigned keyval) noexcept {
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) {
        return offset(keyval, GDK_KEY_a, 0x41);
    }
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) {
        return offset(keyval, GDK_KEY_A, 0x41);
    }
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) {
        return offset(keyval, GDK_KEY_0, 0x30);
    }
    // These key values arrive while Num Lock makes the keypad type digits, and 5 becomes 0x65.
    // With Num Lock off, GDK reports values such as KP_Insert or KP_Left instead, which the table
    // gives the same numbers as the ordinary navigation keys.
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) {
        return offset(keyval, GDK_KEY_KP_0, 0x60);
    }
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) {
        return offset(keyval, GDK_KEY_F1, 0x70);
    }
    for (const Translation& t : translations) {
        if (t.keyval == keyval) {
            return t.key;
        }
    }
    return 0;
}

// Gives the control character for a key press, or 0 if it makes none. Printable characters are not
// produced here, so a plain letter gives 0.
char16_t control_character(unsigned keyval, ShiftState shift) noexcept {
    // Tested first, so Alt suppresses even the characters of Return, Backspace and Escape.
    if (shift.alt) {
        return 0;
    }
    // These keys give a character with or without Control, so they must be handled before the
    // return for a press without Control. Control changes Return from 13 to 10 and Backspace from
    // 8 to 127, while Escape stays 27.
    switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        return shift.control ? u'\n' : u'\r';
    case GDK_KEY_BackSpace:
        return shift.control ? char16_t{127} : u'\b';
    case GDK_KEY_Escape:
        return char16_t{27};
    default:
        break;
    }
    if (!shift.control) {
        return 0;
    }
    // Control with a letter gives its place in the alphabet: C is 3 and Z is 26. The capitals
    // below give the same results, because Shift or Caps Lock changes the key value but not the
    // control character.
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) {
        return static_cast<char16_t>(keyval - GDK_KEY_a + 1);
    }
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) {
        return static_cast<char16_t>(keyval - GDK_KEY_A + 1);
    }
    // The codes carry on after Z's 26, so Control with the left bracket gives 27, the same
    // character as Escape.
    switch (keyval) {
    case GDK_KEY_bracketleft:
        return char16_t{27};
    case GDK_KEY_backslash:
        return char16_t{28};
    case GDK_KEY_bracketright:
        return char16_t{29};
    default:
        return 0;
    }
}

} // namespace forms::gtk
