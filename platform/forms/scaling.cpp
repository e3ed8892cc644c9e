/*
 * Scales a form's layout by the ratio of two text heights and centres windows, in integers
 * throughout. scaled_layout sends the client size through scale_rounded and each control through
 * scaled_bounds, which rounds with the same function. Equal edges in the layout therefore stay
 * equal after scaling.
 */
#include "forms/scaling.h"

namespace forms {

int scale_rounded(int value, int numerator, int denominator) noexcept {
    const long long product = static_cast<long long>(value) * numerator;
    long long quotient = product / denominator;
    long long remainder = product % denominator;
    // Division truncates toward zero, so a negative product can leave a negative remainder: -7 / 2
    // gives -3 and -1, corrected here to -4 and 1.
    if (remainder < 0) {
        remainder += denominator;
        --quotient;
    }
    // quotient is now the floor; the fraction is remainder / denominator.
    const long long twice = 2 * remainder;
    // 5 / 2 has floor 2, which is even and stays; 7 / 2 has floor 3 and becomes 4.
    if (twice > denominator || (twice == denominator && quotient % 2 != 0)) {
        ++quotient;
    }
    return static_cast<int>(quotient);
}

int scaled_font_height(int height, int ppi, int layout_ppi) noexcept {
    return ppi == layout_ppi ? height : scale_rounded(height, ppi, layout_ppi);
}

Bounds scaled_bounds(const Bounds& bounds, int t, int layout_t) noexcept {
    if (t == layout_t) {
        return bounds;
    }
    Bounds result;
    result.left = scale_rounded(bounds.left, t, layout_t);
    result.top = scale_rounded(bounds.top, t, layout_t);
    // With t 3 and layout_t 2, left 1 and width 1 have edges 1.5 and 3, rounded to 2 and 3: the
    // width is 1, where scaling it alone would give 2.
    result.width = scale_rounded(bounds.left + bounds.width, t, layout_t) - result.left;
    result.height = scale_rounded(bounds.top + bounds.height, t, layout_t) - result.top;
    return result;
}

ScaledLayout scaled_layout(const Layout& layout, int text_height, int edit_height) {
    const FormSettings& settings = layout.settings;
    const int layout_t = settings.text_height;
    ScaledLayout result;
    result.client_width = text_height == layout_t
                              ? settings.client_width
                              : scale_rounded(settings.client_width, text_height, layout_t);
    result.client_height = text_height == layout_t
                               ? settings.client_height
                               : scale_rounded(settings.client_height, text_height, layout_t);
    result.controls.reserve(layout.controls.size());
    for (const ControlSpec& control : layout.controls) {
        Bounds bounds = scaled_bounds(control.bounds, text_height, layout_t);
        if (text_height != layout_t && control.kind == ControlKind::edit) {
            bounds.height = edit_height;
        }
        result.controls.push_back(bounds);
    }
    return result;
}

Position centred_position(int left, int top, int desktop_width, int desktop_height, int width,
                          int height) noexcept {
    Position position{desktop_width / 2 + left - width / 2, desktop_height / 2 + top - height / 2};
    // A window 1000 wide on a desktop 800 wide from 0 would start at -100; it starts at 0.
    if (position.x < left) {
        position.x = left;
    }
    if (position.y < top) {
        position.y = top;
    }
    return position;
}

} // namespace forms
