#include "rtl/x87.h"

namespace rtl {

#if defined(__x86_64__) || defined(__i386__)
namespace {

constexpr unsigned short precision_mask = 0x0300;
constexpr unsigned short precision_64 = 0x0300;

unsigned short control_word() noexcept {
    unsigned short word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}

} // namespace

#if QUANTORA_EXTENDED_X87
void X87Scope::restore(unsigned short word) noexcept {
    // The environment as fnstenv writes it in 32-bit protected-mode form: control word,
    // status word, tag word, then the last instruction and operand pointers.
    struct Environment {
        std::uint32_t control;
        std::uint32_t status;
        std::uint32_t rest[5];
    } environment;
    __asm__ volatile("fnstenv %0" : "=m"(environment) : : "memory");
    const unsigned unmasked = ~static_cast<unsigned>(word) & 0x3Fu;
    // With no unmasked flag left, the summary bits (error and busy) go too.
    environment.status &= ~(unmasked | 0x8080u);
    environment.control = (environment.control & 0xFFFF0000u) | word;
    __asm__ volatile("fldenv %0" : : "m"(environment) : "memory");
}
#endif

bool x87_precision_is_extended() noexcept {
    return !extended_is_x87 || (control_word() & precision_mask) == precision_64;
}

bool ensure_x87_extended_precision() noexcept {
    if (!extended_is_x87) {
        return false; // nothing computes on the x87: leave the process's unit alone
    }
    const unsigned short word = control_word();
    if ((word & precision_mask) == precision_64) {
        return false;
    }
    unsigned short wanted = static_cast<unsigned short>(word | precision_64);
    __asm__ volatile("fldcw %0" : : "m"(wanted));
    return true;
}

#else

bool x87_precision_is_extended() noexcept {
    return true;
}

bool ensure_x87_extended_precision() noexcept {
    return false;
}

#endif

} // namespace rtl
