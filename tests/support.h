// Shared helpers of the unit tests: readable UTF-16, bit-exact extended comparison, and
// key scripts run on a fresh calculator.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "forms/controls.h"
#include "rtl/extended.h"
#include "rtl/text.h"
#include "script.h"

namespace test {

inline std::u16string u16(std::string_view utf8) {
    return rtl::from_utf8(utf8).value();
}

// The 80 bits of an extended value as sign/exponent and significand, for exact comparison.
inline std::string hex_bits(rtl::Extended value) {
    const rtl::ExtendedBits bits = value.bits();
    char text[40];
    std::snprintf(text, sizeof text, "%04x:%016llx", static_cast<unsigned>(bits.sign_exponent),
                  static_cast<unsigned long long>(bits.significand));
    return text;
}

inline script::Outcome run(std::string_view script_utf8) {
    auto result = script::run_script(u16(script_utf8));
    if (auto* error = std::get_if<script::ScriptError>(&result)) {
        ADD_FAILURE() << "script error: " << error->what;
        return {};
    }
    return std::get<script::Outcome>(std::move(result));
}

inline script::Box message(std::string_view text) {
    return {script::Box::Kind::message, u16(text)};
}
inline script::Box error(std::string_view text) {
    return {script::Box::Kind::error, u16(text)};
}

inline void PrintTo(const script::Box& box, std::ostream* os) {
    *os << (box.kind == script::Box::Kind::message ? "message " : "error ")
        << rtl::to_utf8(box.text);
}

} // namespace test

namespace script {
inline void PrintTo(const Box& box, std::ostream* os) {
    test::PrintTo(box, os);
}
} // namespace script

namespace forms {
inline void PrintTo(const Selection& selection, std::ostream* os) {
    *os << "{start " << selection.start << ", length " << selection.length << "}";
}
} // namespace forms

namespace rtl {
inline void PrintTo(Extended value, std::ostream* os) {
    *os << test::hex_bits(value);
}
} // namespace rtl
