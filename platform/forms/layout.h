// A form's layout as data: its settings and its controls in creation order, with the
// handlers named as the form class publishes them.
#pragma once

#include <span>
#include <string_view>

#include "forms/controls.h"

namespace forms {

enum class ControlKind { speed_button, edit };

struct ControlSpec {
    ControlKind kind;
    std::u16string_view name;
    Bounds bounds;
    std::u16string_view caption;           // the caption of a button, the text of an edit box
    std::string_view on_click;             // handler name; empty for none
    bool tab_stop = true;                  // edit boxes only
    int tab_order = 0;                     // edit boxes only
    std::u16string_view accessible_name;   // read aloud; a button's caption when empty
    std::u16string_view keyboard_shortcut; // the key that acts as it; empty for none
};

struct FontSpec {
    std::u16string_view name;
    int height; // negative: character height in pixels, as the layout's resolution gives it
};

// Window settings that differ from a plain form; everything else keeps the defaults.
struct FormSettings {
    std::u16string_view caption;
    int client_width;
    int client_height;
    bool fixed_single_border; // thin frame, not resizable
    bool system_menu_only;    // title bar with system menu and close box, nothing else
    bool centre_on_desktop;   // position replaced at first show
    bool button_face_colour;  // background in the system's button-face colour
    FontSpec font;
    bool key_preview;    // the form sees every key and character before the focused control
    int pixels_per_inch; // resolution the layout is drawn for
    int text_height;     // height of "0" in the font at that resolution
};

struct Layout {
    std::string_view class_name;
    FormSettings settings;
    std::span<const ControlSpec> controls;
    std::string_view on_create;
    std::string_view on_key_press;
    std::string_view on_key_down;
};

} // namespace forms
