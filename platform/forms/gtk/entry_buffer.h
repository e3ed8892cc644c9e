// A text buffer for GtkEntry without GTK's own limit: GTK's default buffer holds at most
// 65535 bytes and cuts off what goes beyond, where the display must hold any text whole.
#pragma once

#include <gtk/gtk.h>

namespace forms::gtk {

// A new buffer (a full reference, the caller's), empty.
GtkEntryBuffer* unlimited_entry_buffer_new() noexcept;

} // namespace forms::gtk
