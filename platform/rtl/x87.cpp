#include "rtl/x87.h"

namespace rtl {
namespace {

constexpr unsigned short precision_mask = 0x0300;
constexpr unsigned short precision_64 = 0x0300;

unsigned short control_word() noexcept {
    unsigned short word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}

} // namespace

bool x87_precision_is_extended() noexcept {
    return (control_word() & precision_mask) == precision_64;
}

bool ensure_x87_extended_precision() noexcept {
    const unsigned short word = control_word();
    if ((word & precision_mask) == precision_64) {
        return false;
    }
    unsigned short wanted = static_cast<unsigned short>(word | precision_64);
    __asm__ volatile("fldcw %0" : : "m"(wanted));
    return true;
}

} // namespace rtl
