/*
 * Paints a push button with cairo and Pango from plain rectangles, so no GTK button widget is
 * needed. theme_button_colours fetches the colours from a widget's style; draw_button derives the
 * bevel shades from the face, then paints face, bevel, optional hot frame and caption in that
 * order, each over the last.
 */
#include "forms/gtk/button_painter.h"

namespace forms::gtk {
namespace {

GdkRGBA shade(const GdkRGBA& colour, double factor) noexcept {
    // Scales the colour channels only; the result is opaque whatever the alpha of the source.
    return GdkRGBA{colour.red * factor, colour.green * factor, colour.blue * factor, 1.0};
}

void fill(cairo_t* cr, const GdkRGBA& colour, double x, double y, double width,
          double height) noexcept {
    gdk_cairo_set_source_rgba(cr, &colour);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
}

// A one-pixel frame: top and left in one colour, bottom and right in another.
void frame(cairo_t* cr, double x, double y, double width, double height, const GdkRGBA& top_left,
           const GdkRGBA& bottom_right) noexcept {
    // The light strips stop one pixel short, so the top right and bottom left corners take the
    // second colour. At width 10 the top strip covers columns 0 to 8 and the right strip column 9.
    fill(cr, top_left, x, y, width - 1, 1);
    fill(cr, top_left, x, y, 1, height - 1);
    fill(cr, bottom_right, x, y + height - 1, width, 1);
    fill(cr, bottom_right, x + width - 1, y, 1, height);
}

bool lookup(GtkStyleContext* style, const char* name, GdkRGBA& colour) noexcept {
    return gtk_style_context_lookup_color(style, name, &colour) != FALSE;
}

} // namespace

ButtonColours theme_button_colours(GtkWidget* widget) noexcept {
    ButtonColours colours;
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    // A name the theme does not define leaves the default from ButtonColours in place.
    lookup(style, "theme_bg_color", colours.face);
    lookup(style, "theme_fg_color", colours.text);
    lookup(style, "theme_selected_bg_color", colours.hot);
    colours.face.alpha = 1.0;
    return colours;
}

void draw_button(cairo_t* cr, const Bounds& bounds, ButtonState state, const ButtonColours& colours,
                 PangoLayout* layout, const std::string& caption) noexcept {
    const double x = bounds.left;
    const double y = bounds.top;
    const double w = bounds.width;
    const double h = bounds.height;
    // Below four pixels the two-pixel bevels of opposite sides would overlap.
    if (w < 4 || h < 4) {
        return;
    }
    const GdkRGBA white{1.0, 1.0, 1.0, 1.0};
    const GdkRGBA shadow = shade(colours.face, 0.6);
    const GdkRGBA dark = shade(colours.face, 0.3);
    cairo_save(cr);
    fill(cr, colours.face, x, y, w, h);
    int shift = 0;
    if (state == ButtonState::pressed) {
        frame(cr, x, y, w, h, dark, dark);
        frame(cr, x + 1, y + 1, w - 2, h - 2, shadow, shadow);
        shift = 1;
    } else {
        frame(cr, x, y, w, h, white, dark);
        frame(cr, x + 1, y + 1, w - 2, h - 2, colours.face, shadow);
        if (state == ButtonState::hot) {
            gdk_cairo_set_source_rgba(cr, &colours.hot);
            cairo_set_line_width(cr, 1.0);
            // Cairo centres a line on its path, so the half-pixel offset makes a one-pixel line
            // fill whole pixels, here the third from each edge.
            cairo_rectangle(cr, x + 2.5, y + 2.5, w - 5, h - 5);
            cairo_stroke(cr);
        }
    }
    pango_layout_set_text(layout, caption.c_str(), static_cast<int>(caption.size()));
    int text_width = 0;
    int text_height = 0;
    pango_layout_get_pixel_size(layout, &text_width, &text_height);
    // Keeps a long caption off the bevel; cairo_restore lifts the clip again.
    cairo_rectangle(cr, x + 2, y + 2, w - 4, h - 4);
    cairo_clip(cr);
    gdk_cairo_set_source_rgba(cr, &colours.text);
    // Centres the caption: 20 pixels of text in a width of 60 start at 20, or 21 when pressed.
    // Wider text starts left of the button and is clipped on both sides.
    cairo_move_to(cr, x + (bounds.width - text_width) / 2 + shift,
                  y + (bounds.height - text_height) / 2 + shift);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

} // namespace forms::gtk
