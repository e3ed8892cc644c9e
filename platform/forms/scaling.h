// The arithmetic of laying a form out at a screen's resolution and of centring a window on
// the desktop. Plain integers: every shell measures its font and asks these rules.
#pragma once

#include <vector>

#include "forms/controls.h"
#include "forms/layout.h"

namespace forms {

// The resolutions of a monitor, in pixels per inch: one reported outside them is no monitor's.
constexpr int lowest_resolution = 24;
constexpr int highest_resolution = 96 * 16;

// value * numerator / denominator, rounded to the nearest whole number, halves to even.
// denominator > 0; the product must fit in 64 bits.
int scale_rounded(int value, int numerator, int denominator) noexcept;

// The font height for a screen of ppi pixels per inch, from one drawn at layout_ppi.
int scaled_font_height(int height, int ppi, int layout_ppi) noexcept;

// A control's bounds for a text height of t, from a layout drawn for layout_t. Edges are
// scaled, not sizes, so that controls that met still meet.
Bounds scaled_bounds(const Bounds& bounds, int t, int layout_t) noexcept;

// A form laid out at one resolution: its client size and the bounds of its controls, in the
// layout's order.
struct ScaledLayout {
    int client_width = 0;
    int client_height = 0;
    std::vector<Bounds> controls;
};

// The layout for a font whose "0" is text_height pixels high and in which an edit box is
// edit_height pixels high. At the layout's own text height it is the layout as it stands;
// otherwise every size is scaled by the edge rule, and edit boxes take edit_height.
// Always from the layout itself, never from an earlier result: laid out at one resolution,
// then at another and back, a form is as it was.
ScaledLayout scaled_layout(const Layout& layout, int text_height, int edit_height);

struct Position {
    int x;
    int y;
};

// Where a window of outer size width x height goes to be centred on the virtual desktop
// (left, top, desktop_width, desktop_height); never left of it or above it.
Position centred_position(int left, int top, int desktop_width, int desktop_height, int width,
                          int height) noexcept;

} // namespace forms
