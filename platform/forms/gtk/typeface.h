// The form's font in GTK: the layout's face (Tahoma, found through fontconfig in Wine's font
// folder) at the layout's pixel height for a resolution, or the theme's face at that height
// where the layout's is missing; and the heights that the layout's scaling takes from it.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace forms::gtk {

// Adds the folders of fonts that the program's layouts name to fontconfig's application
// fonts. Call once, before any text is measured. Never throws; a missing folder adds nothing.
void add_application_fonts() noexcept;

class Typeface {
  public:
    // face: the layout's font name; pixels: the character height (positive) at the
    // resolution in use. Measured with the widget's Pango context.
    Typeface(GtkWidget* widget, const std::string& face, int pixels);
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    const PangoFontDescription* description() const noexcept { return description_; }
    const std::string& family() const noexcept { return family_; }
    int pixels() const noexcept { return pixels_; }
    // The height of "0" as the layout's own system measures it: the font's Windows ascent
    // and descent (OS/2 table), each rounded to whole pixels; Pango's line metrics for a
    // font without them.
    int text_height() const noexcept { return text_height_; }
    // An edit box's height for this font: its text and the sunken frame with its margin.
    int edit_height() const noexcept { return text_height_ + edit_frame_height; }
    // The margin that an edit box keeps left and right of its text in this font, as the
    // layout's system gives it: half the average width of the letters A-Z and a-z.
    int edit_margin() const noexcept { return edit_margin_; }
    // A line of Pango's in this font: its height in whole pixels, and how far below the top of
    // a line of the layout's system it starts so that the two baselines meet.
    int line_height() const noexcept { return line_height_; }
    int line_drop() const noexcept { return line_drop_; }

    static constexpr int edit_frame_height = 8;

  private:
    PangoFontDescription* description_ = nullptr; // we own it
    std::string family_;
    int pixels_ = 0;
    int text_height_ = 0;
    int edit_margin_ = 0;
    int line_height_ = 0;
    int line_drop_ = 0;
};

} // namespace forms::gtk
