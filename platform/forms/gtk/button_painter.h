// Draws a windowless push button in the classic raised look: a two-pixel bevel, light at the
// top left and dark at the bottom right; pressed, a dark frame with the caption moved one
// pixel down and right; hot, a frame in the theme's selection colour inside the bevel. The
// hot and pressed frames stand out from the face by at least 3:1 in any theme.
#pragma once

#include <gtk/gtk.h>

#include "forms/button_set.h"
#include "forms/controls.h"

namespace forms::gtk {

// The colours of the looks, from the theme.
struct ButtonColours {
    GdkRGBA face{0.83, 0.82, 0.78, 1.0};
    GdkRGBA text{0.0, 0.0, 0.0, 1.0};
    GdkRGBA hot{0.2, 0.4, 0.8, 1.0};
    GdkRGBA pressed{0.25, 0.25, 0.23, 1.0};
};

// The theme's colours for the widget: its background as the face, its foreground as the
// text, the selection's background as the hot frame and the face's dark shade as the pressed
// one; where a frame's colour stands out from the face by less than 3:1 (a dark theme's), a
// mix of it with the text's colour that does instead.
ButtonColours theme_button_colours(GtkWidget* widget) noexcept;

// Draws the button over bounds with the caption that the layout holds, in its font.
void draw_button(cairo_t* cr, const Bounds& bounds, ButtonState state, const ButtonColours& colours,
                 PangoLayout* caption) noexcept;

} // namespace forms::gtk
