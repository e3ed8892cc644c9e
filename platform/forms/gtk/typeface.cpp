#include "forms/gtk/typeface.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>

#include <memory>
#include <stdexcept>
#include <strings.h>

namespace forms::gtk {
namespace {

// Debian's fonts-wine puts Tahoma here, outside fontconfig's own folders.
constexpr const char* wine_fonts = "/usr/share/wine/fonts";

struct PatternDeleter {
    void operator()(FcPattern* pattern) const noexcept { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// Whether fontconfig has the face itself, not a substitute for it.
bool face_installed(const std::string& face) {
    const Pattern wanted(FcNameParse(reinterpret_cast<const FcChar8*>(face.c_str())));
    if (!wanted) {
        return false;
    }
    FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    const Pattern found(FcFontMatch(nullptr, wanted.get(), &result));
    FcChar8* family = nullptr;
    return found && FcPatternGetString(found.get(), FC_FAMILY, 0, &family) == FcResultMatch &&
           family && strcasecmp(reinterpret_cast<const char*>(family), face.c_str()) == 0;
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

// The height of a line as the layout's system measures it, from the ascent and descent that
// the font gives for clipping (OS/2's Windows ascent and descent), each rounded on its own;
// 0 when the font gives none.
int clipping_height(PangoFont* font, int pixels) noexcept {
    hb_font_t* shaped = pango_font_get_hb_font(font); // the font owns it
    if (!shaped) {
        return 0;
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
        return 0;
    }
    const long em = static_cast<long>(units_per_em);
    return font_units_to_pixels(ascent < 0 ? -ascent : ascent, pixels, em) +
           font_units_to_pixels(descent < 0 ? -descent : descent, pixels, em);
}

} // namespace

void add_application_fonts() noexcept {
    FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(wine_fonts));
}

Typeface::Typeface(GtkWidget* widget, const std::string& face, int pixels) : pixels_(pixels) {
    family_ = face_installed(face) ? face : theme_family(widget);
    description_ = pango_font_description_new();
    pango_font_description_set_family(description_, family_.c_str());
    pango_font_description_set_absolute_size(description_, pixels * PANGO_SCALE);
    PangoContext* context = gtk_widget_get_pango_context(widget);
    if (PangoFont* font = pango_context_load_font(context, description_)) {
        text_height_ = clipping_height(font, pixels);
        g_object_unref(font);
    }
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
}

Typeface::~Typeface() {
    pango_font_description_free(description_);
}

} // namespace forms::gtk
