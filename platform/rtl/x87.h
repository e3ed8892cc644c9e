// The x87 state that the run time computes in: 64-bit precision, round to nearest, every
// exception masked. Foreign code in the process (Wine at thread start, input methods, hooks,
// drivers) can leave another control word in the calculator's thread, so every entry of the
// run time that computes holds an X87Scope. With the software representation, or off x86,
// nothing depends on the x87 and the scope does nothing.
#pragma once

#include "rtl/extended.h"

namespace rtl {

// The control word of the computing state.
inline constexpr unsigned short computing_control_word = 0x037F;

#if QUANTORA_EXTENDED_X87

// Loads the computing state for its lifetime when the caller's word differs (one fnstcw and a
// compare when it does not), then gives the caller back its word. Exception flags that the
// caller's word unmasks are cleared first, so that restoring it raises nothing; the others
// stay as they are. Not copyable: one scope, one restore.
class X87Scope {
  public:
    X87Scope() noexcept {
        __asm__ volatile("fnstcw %0" : "=m"(caller_) : : "memory");
        if (caller_ != computing_control_word) [[unlikely]] {
            __asm__ volatile("fldcw %0" : : "m"(computing_control_word) : "memory");
        }
    }
    ~X87Scope() {
        if (caller_ != computing_control_word) [[unlikely]] {
            restore(caller_);
        }
    }
    X87Scope(const X87Scope&) = delete;
    X87Scope& operator=(const X87Scope&) = delete;

  private:
    static void restore(unsigned short word) noexcept;
    unsigned short caller_ = 0;
};

// Keeps the compiler from moving x87 arithmetic on value across this point (and so out of a
// scope): the value passes through an empty instruction that it cannot see into.
inline void x87_fence(Extended& value) noexcept {
    __asm__ volatile("" : "+t"(value.native()));
}

#else

class X87Scope {
  public:
    X87Scope() noexcept {}
    X87Scope(const X87Scope&) = delete;
    X87Scope& operator=(const X87Scope&) = delete;
};

inline void x87_fence(Extended&) noexcept {}

#endif

// True when arithmetic outside the run time's scopes rounds to the full 64-bit significand
// (always, with the software representation).
bool x87_precision_is_extended() noexcept;

// Sets the x87 precision control to 64 bits where the x87 representation computes; returns
// whether it had to change it.
bool ensure_x87_extended_precision() noexcept;

} // namespace rtl
