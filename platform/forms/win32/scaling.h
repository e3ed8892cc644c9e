// The arithmetic of scaling a layout to the screen and of centring a window on the desktop.
// Plain integers: no Win32 types, so the rules can be checked on their own.
#pragma once

#include "forms/controls.h"

namespace forms::win32 {

// value * numerator / denominator, rounded to the nearest whole number, halves to even.
// denominator > 0; the product must fit in 64 bits.
int scale_rounded(int value, int numerator, int denominator) noexcept;

// The font height for a screen of ppi pixels per inch, from one drawn at layout_ppi.
int scaled_font_height(int height, int ppi, int layout_ppi) noexcept;

// A control's bounds for a text height of t, from a layout drawn for layout_t. Edges are
// scaled, not sizes, so that controls that met still meet.
Bounds scaled_bounds(const Bounds& bounds, int t, int layout_t) noexcept;

struct Position {
    int x;
    int y;
};

// Where a window of outer size width x height goes to be centred on the virtual desktop
// (left, top, desktop_width, desktop_height); never left of it or above it.
Position centred_position(int left, int top, int desktop_width, int desktop_height, int width,
                          int height) noexcept;

} // namespace forms::win32
