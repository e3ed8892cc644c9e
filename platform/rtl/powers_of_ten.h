// Scaling by a power of ten, shared by both conversions.
#pragma once

#include "rtl/extended.h"

namespace rtl {

// Scales value by 10^n: for n > 0 multiplies, for n < 0 divides, by up to three factors in
// turn, 10^(m mod 32), 10^(32 * ((m div 32) mod 16)) and 10^(512 * (m div 512)) with m = |n|,
// each factor correctly rounded to extended (infinite from 10^5120 on) and each step rounded
// to nearest. Factors equal to one are skipped. Returns false as soon as a step gives an
// infinite value, leaving that value in place. Does not throw, never allocates.
bool scale_by_power_of_ten(Extended& value, long long n) noexcept;

} // namespace rtl
