// Scaling by a power of ten, shared by both conversions. Inline: it is on the hot path of both.
#pragma once

#include <cmath>
#include <limits>

#include "rtl/extended.h"

namespace rtl {

namespace detail {

// The compiler rounds each literal correctly to extended, the same in every build.
inline constexpr Extended small_powers_of_ten[32] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L,
    1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L,
    1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L};

inline constexpr Extended medium_powers_of_ten[16] = {
    1e0L,   1e32L,  1e64L,  1e96L,  1e128L, 1e160L, 1e192L, 1e224L,
    1e256L, 1e288L, 1e320L, 1e352L, 1e384L, 1e416L, 1e448L, 1e480L};

// 10^5120 and above are beyond the extended range: the factor is infinite.
inline constexpr Extended large_powers_of_ten[10] = {1e0L,    1e512L,  1e1024L, 1e1536L, 1e2048L,
                                                     1e2560L, 1e3072L, 1e3584L, 1e4096L, 1e4608L};

} // namespace detail

// Scales value by 10^n: for n > 0 multiplies, for n < 0 divides, by up to three factors in
// turn, 10^(m mod 32), 10^(32 * ((m div 32) mod 16)) and 10^(512 * (m div 512)) with m = |n|,
// each factor correctly rounded to extended and each step rounded to nearest. Factors equal
// to one are skipped. Returns false as soon as a step gives an infinite value, leaving that
// value in place (only multiplying can). Does not throw, never allocates.
inline bool scale_by_power_of_ten(Extended& value, long long n) noexcept {
    using namespace detail;
    if (n > 0) {
        const auto m = static_cast<unsigned long long>(n);
        const Extended factors[3] = {small_powers_of_ten[m % 32],
                                     medium_powers_of_ten[(m / 32) % 16],
                                     m / 512 < 10 ? large_powers_of_ten[m / 512]
                                                  : std::numeric_limits<Extended>::infinity()};
        for (const Extended factor : factors) {
            if (factor != 1) {
                value *= factor;
                if (std::isinf(value)) {
                    return false;
                }
            }
        }
    } else if (n < 0) {
        const unsigned long long m = 0ULL - static_cast<unsigned long long>(n);
        if (m % 32 != 0) {
            value /= small_powers_of_ten[m % 32];
        }
        if ((m / 32) % 16 != 0) {
            value /= medium_powers_of_ten[(m / 32) % 16];
        }
        if (m / 512 >= 10) {
            value /= std::numeric_limits<Extended>::infinity();
        } else if (m / 512 != 0) {
            value /= large_powers_of_ten[m / 512];
        }
    }
    return true;
}

} // namespace rtl
