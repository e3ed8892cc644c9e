/*
 * Splits the magnitude of the exponent into three table indexes and applies the chosen factors to
 * the value in place, smallest table first, stopping once a step leaves an infinity.
 */
#include "rtl/powers_of_ten.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace rtl {
namespace {

// The compiler rounds each literal correctly to extended, the same in every build.
constexpr Extended small_powers[32] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,
                                       1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L,
                                       1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L,
                                       1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L};

constexpr Extended medium_powers[16] = {1e0L,   1e32L,  1e64L,  1e96L,  1e128L, 1e160L,
                                        1e192L, 1e224L, 1e256L, 1e288L, 1e320L, 1e352L,
                                        1e384L, 1e416L, 1e448L, 1e480L};

constexpr Extended large_powers[10] = {1e0L,    1e512L,  1e1024L, 1e1536L, 1e2048L,
                                       1e2560L, 1e3072L, 1e3584L, 1e4096L, 1e4608L};

bool apply(Extended& value, Extended factor, bool multiply) noexcept {
    // A factor of one reports success without looking at value, so n = 0 returns true even for an
    // infinity.
    if (factor == 1) {
        return true;
    }
    value = multiply ? value * factor : value / factor;
    return !std::isinf(value);
}

} // namespace

bool scale_by_power_of_ten(Extended& value, long long n) noexcept {
    const bool multiply = n > 0;
    // Negating in unsigned arithmetic also gives the right magnitude for the lowest long long,
    // where -n would overflow.
    const unsigned long long m =
        multiply ? static_cast<unsigned long long>(n) : 0ULL - static_cast<unsigned long long>(n);
    const unsigned long long large_index = m / 512;
    // From m = 5120 the index passes the table's end; dividing a finite value by infinity then
    // gives zero and still returns true.
    const Extended large = large_index < std::size(large_powers)
                               ? large_powers[large_index]
                               : std::numeric_limits<Extended>::infinity();
    // For n = 1000 the indexes are 8, 15 and 1: 10^8 * 10^480 * 10^512.
    return apply(value, small_powers[m % 32], multiply) &&
           apply(value, medium_powers[(m / 32) % 16], multiply) && apply(value, large, multiply);
}

} // namespace rtl
