#include "forms/gtk/button_painter.h"

#include <algorithm>
#include <cmath>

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

// Relative luminance of an sRGB colour, as accessibility guidelines define it.
double luminance(const GdkRGBA& colour) noexcept {
    const auto linear = [](double c) {
        c = std::clamp(c, 0.0, 1.0);
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) +
           0.0722 * linear(colour.blue);
}

double contrast(const GdkRGBA& a, const GdkRGBA& b) noexcept {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A frame's colour that stands out from the face by at least 3:1: the wanted one where it
// does, else the least mix of it with the text's colour that does (the text's colour stands
// out from the face in any usable theme), else black or white, whichever stands out more.
// The aim is a little above 3 so that eight bits a channel still give 3.
GdkRGBA legible(const GdkRGBA& wanted, const GdkRGBA& text, const GdkRGBA& face) noexcept {
    constexpr double aim = 3.1;
    if (contrast(wanted, face) >= aim) {
        return wanted;
    }
    constexpr int steps = 32;
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const GdkRGBA mixed{wanted.red + (text.red - wanted.red) * t,
                            wanted.green + (text.green - wanted.green) * t,
                            wanted.blue + (text.blue - wanted.blue) * t, 1.0};
        if (contrast(mixed, face) >= aim) {
            return mixed;
        }
    }
    const GdkRGBA black{0.0, 0.0, 0.0, 1.0};
    const GdkRGBA white{1.0, 1.0, 1.0, 1.0};
    return contrast(black, face) >= contrast(white, face) ? black : white;
}

} // namespace

ButtonColours theme_button_colours(GtkWidget* widget) noexcept {
    ButtonColours colours;
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    lookup(style, "theme_bg_color", colours.face);
    lookup(style, "theme_fg_color", colours.text);
    lookup(style, "theme_selected_bg_color", colours.hot);
    colours.face.alpha = 1.0;
    colours.text.alpha = 1.0;
    colours.hot.alpha = 1.0;
    colours.hot = legible(colours.hot, colours.text, colours.face);
    colours.pressed = legible(shade(colours.face, 0.3), colours.text, colours.face);
    return colours;
}

void draw_button(cairo_t* cr, const Bounds& bounds, ButtonState state, const ButtonColours& colours,
                 PangoLayout* caption) noexcept {
    const double x = bounds.left;
    const double y = bounds.top;
    const double w = bounds.width;
    const double h = bounds.height;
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
        frame(cr, x, y, w, h, colours.pressed, colours.pressed);
        frame(cr, x + 1, y + 1, w - 2, h - 2, shadow, shadow);
        shift = 1;
    } else {
        frame(cr, x, y, w, h, white, dark);
        frame(cr, x + 1, y + 1, w - 2, h - 2, colours.face, shadow);
        if (state == ButtonState::hot) {
            gdk_cairo_set_source_rgba(cr, &colours.hot);
            cairo_set_line_width(cr, 1.0);
            cairo_rectangle(cr, x + 2.5, y + 2.5, w - 5, h - 5);
            cairo_stroke(cr);
        }
    }
    int text_width = 0;
    int text_height = 0;
    pango_layout_get_pixel_size(caption, &text_width, &text_height);
    cairo_rectangle(cr, x + 2, y + 2, w - 4, h - 4);
    cairo_clip(cr);
    gdk_cairo_set_source_rgba(cr, &colours.text);
    cairo_move_to(cr, x + (bounds.width - text_width) / 2 + shift,
                  y + (bounds.height - text_height) / 2 + shift);
    pango_cairo_show_layout(cr, caption);
    cairo_restore(cr);
}

} // namespace forms::gtk
