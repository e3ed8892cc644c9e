/*
 * Keeps the separator in an atomic and filters every store, so that a load always yields a usable
 * one.
 */
#include "rtl/decimal_separator.h"

#include <atomic>

namespace rtl {
namespace {

std::atomic<char16_t> separator{default_decimal_separator};

} // namespace

char16_t decimal_separator() noexcept {
    return separator.load(std::memory_order_relaxed);
}

void set_decimal_separator(char16_t value) noexcept {
    separator.store(usable_decimal_separator(value), std::memory_order_relaxed);
}

} // namespace rtl
