#include "forms/gtk/typeface.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>

#include <stdexcept>
#include <strings.h>

namespace forms::gtk {
namespace {

// Debian's fonts-wine puts Tahoma here, outside fontconfig's own folders.
constexpr const char* wine_fonts = "/usr/share/wine/fonts";

// Whether the loaded font is the face itself, not a substitute that fontconfig found for it.
bool is_face(PangoFont* font, const std::string& face) noexcept {
    PangoFontDescription* loaded = pango_font_describe(font);
    const char* family = loaded ? pango_font_description_get_family(loaded) : nullptr;
    const bool same = family && strcasecmp(family, face.c_str()) == 0;
    if (loaded) {
        pango_font_description_free(loaded);
    }
    return same;
}

std::string theme_family(GtkWidget* widget) {
    gchar* name = nullptr;
    g_object_get(gtk_widget_get_settings(widget), "gtk-font-name", &name, nullptr);
    PangoFontDescription* theme = pango_font_description_from_string(name ? name : "Sans");
    g_free(name);
    const char* family = pango_font_description_get_family(theme);
    std::string result = family ? family : "Sans";
    pango_font_description_free(theme);
    return result;
}

// A length in font units at pixels per em, rounded to the nearest pixel.
int font_units_to_pixels(long units, long pixels, long units_per_em) noexcept {
    return static_cast<int>((2 * units * pixels + units_per_em) / (2 * units_per_em));
}

struct LineMetrics {
    int ascent = 0;
    int height = 0;
};

// A line as the layout's system measures it, from the ascent and descent that the font gives
// for clipping (OS/2's Windows ascent and descent), each rounded on its own; zero when the
// font gives none.
LineMetrics clipping_metrics(PangoFont* font, int pixels) noexcept {
    hb_font_t* shaped = pango_font_get_hb_font(font); // the font owns it
    if (!shaped) {
        return {};
    }
    hb_face_t* face = hb_font_get_face(shaped);
    const unsigned units_per_em = hb_face_get_upem(face);
    hb_font_t* unscaled = hb_font_create(face); // at its own scale: font units
    hb_position_t ascent = 0;
    hb_position_t descent = 0;
    const bool known = hb_ot_metrics_get_position(
                           unscaled, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_ASCENT, &ascent) &&
                       hb_ot_metrics_get_position(
                           unscaled, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_DESCENT, &descent);
    hb_font_destroy(unscaled);
    if (!known || units_per_em == 0) {
        return {};
    }
    const long em = static_cast<long>(units_per_em);
    const int above = font_units_to_pixels(ascent < 0 ? -ascent : ascent, pixels, em);
    return {above, above + font_units_to_pixels(descent < 0 ? -descent : descent, pixels, em)};
}

// A line of the letters A-Z and a-z as Pango lays it out: its width, its height and its
// baseline, in whole pixels (the height rounded up).
struct LetterLine {
    int width = 0;
    int height = 0;
    int baseline = 0;
};

LetterLine letter_line(PangoContext* context, const PangoFontDescription* description) noexcept {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, description);
    pango_layout_set_text(layout, letters, -1);
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    LetterLine line;
    line.width = PANGO_PIXELS(logical.width);
    line.height = PANGO_PIXELS_CEIL(logical.height);
    line.baseline = PANGO_PIXELS(pango_layout_get_baseline(layout));
    g_object_unref(layout);
    return line;
}

} // namespace

void add_application_fonts() noexcept {
    FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(wine_fonts));
}

Typeface::Typeface(GtkWidget* widget, const std::string& face, int pixels) : pixels_(pixels) {
    description_ = pango_font_description_new();
    pango_font_description_set_family(description_, face.c_str());
    pango_font_description_set_absolute_size(description_, pixels * PANGO_SCALE);
    PangoContext* context = gtk_widget_get_pango_context(widget);
    // One match for the face: the font that Pango loads for it tells whether it is there.
    PangoFont* font = pango_context_load_font(context, description_);
    if (font && is_face(font, face)) {
        family_ = face;
    } else {
        if (font) {
            g_object_unref(font);
        }
        family_ = theme_family(widget);
        pango_font_description_set_family(description_, family_.c_str());
        font = pango_context_load_font(context, description_);
    }
    LineMetrics clipping;
    if (font) {
        clipping = clipping_metrics(font, pixels);
        text_height_ = clipping.height;
        g_object_unref(font);
    }
    const LetterLine line = letter_line(context, description_);
    if (text_height_ <= 0) {
        // A font without those figures: Pango's own line metrics.
        PangoFontMetrics* metrics = pango_context_get_metrics(context, description_, nullptr);
        if (!metrics) {
            pango_font_description_free(description_);
            throw std::runtime_error("The window's font could not be measured");
        }
        text_height_ = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics)) +
                       PANGO_PIXELS(pango_font_metrics_get_descent(metrics));
        pango_font_metrics_unref(metrics);
    }
    if (text_height_ <= 0) {
        text_height_ = pixels;
    }
    // The average as the layout's system takes it: the letters' width over 26, plus one,
    // halved in whole pixels; the margin is half of that.
    edit_margin_ = (line.width / 26 + 1) / 2 / 2;
    line_height_ = line.height;
    line_drop_ = clipping.height > 0 ? clipping.ascent - line.baseline : 0;
}

Typeface::~Typeface() {
    pango_font_description_free(description_);
}

} // namespace forms::gtk
