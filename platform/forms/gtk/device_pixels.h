// Extents in the screen's pixels. GTK 3 lays out and reports accessible extents in its logical
// pixels, which differ from the screen's by the window's scale factor (GDK_SCALE); a screen
// reader and X input work in the screen's, so the form's accessibles answer in those.
#pragma once

#include <gtk/gtk.h>

namespace forms::gtk {

// Multiplies extents in the widget's logical pixels by its scale factor. Extents that hold
// G_MININT (none) stay so.
void to_device_pixels(GtkWidget* widget, gint* x, gint* y, gint* width, gint* height) noexcept;

// Gives a subclass of a GTK widget accessible type its parent's AtkComponent with the extents
// in device pixels. Call once, right after registering the type.
void use_device_extents(GType type) noexcept;

} // namespace forms::gtk
