/*
 * Scales font heights and bounds through one shared rounding function, and centres windows with
 * plain truncating division.
 */
#include "forms/win32/scaling.h"

namespace forms::win32 {

int scale_rounded(int value, int numerator, int denominator) noexcept {
    const long long product = static_cast<long long>(value) * numerator;
    long long quotient = product / denominator;
    long long remainder = product % denominator;
    // Division truncates towards zero, so a negative product leaves a negative remainder: -7 / 2
    // gives -3 and -1, corrected here to -4 and 1.
    if (remainder < 0) {
        remainder += denominator;
        --quotient;
    }
    // quotient is now the floor; the fraction is remainder / denominator.
    const long long twice = 2 * remainder;
    // On a tie only an odd quotient moves up: 5 / 2 stays at 2, while 7 / 2 goes from 3 to 4.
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
    // At 3 / 2, a left of 3 and a width of 3 give edges 4 and 9, so width 5; scaling the width
    // itself would give 4 and leave a gap before a neighbour at 6.
    result.width = scale_rounded(bounds.left + bounds.width, t, layout_t) - result.left;
    result.height = scale_rounded(bounds.top + bounds.height, t, layout_t) - result.top;
    return result;
}

Position centred_position(int left, int top, int desktop_width, int desktop_height, int width,
                          int height) noexcept {
    Position position{desktop_width / 2 + left - width / 2, desktop_height / 2 + top - height / 2};
    // A window larger than the desktop would start outside it; this keeps its top left corner on
    // the desktop.
    if (position.x < left) {
        position.x = left;
    }
    if (position.y < top) {
        position.y = top;
    }
    return position;
}

} // namespace forms::win32
