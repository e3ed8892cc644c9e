// Keys on a long display: an edit costs at most time linear in the display's length (a digit
// typed costs only its own). The time per key and character should stay flat from ten
// thousand to a million characters: each length is paired with the one ten times shorter in
// slices taken in turn (paired.h), and the ratio of their times per character is printed.
//   long_display_bench [--pairs=N] [--slice-ms=MILLISECONDS]
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "headless_calculator.h"
#include "paired.h"

namespace {

struct LongDisplay {
    explicit LongDisplay(std::size_t length) {
        calculator.set_display(std::u16string(length, u'1'));
    }
    script::HeadlessCalculator calculator;
    TQuantora& form = calculator.form();
};

// A digit appended, then taken away again by backspace: the display keeps its length.
bench::Side digit_then_backspace(std::size_t length) {
    auto display = std::make_shared<LongDisplay>(length);
    return {[display](long times) {
                for (long i = 0; i < times; ++i) {
                    display->form.key_press_event(u'5');
                    display->form.key_press_event(8);
                }
            },
            2.0 * static_cast<double>(length)};
}

// The comma on a display that holds one already: a search through the text, no change.
bench::Side comma_on_a_comma_display(std::size_t length) {
    auto display = std::make_shared<LongDisplay>(length);
    display->form.key_press_event(u',');
    return {[display](long times) {
                for (long i = 0; i < times; ++i) {
                    display->form.key_press_event(u',');
                }
            },
            static_cast<double>(length)};
}

// An operator on a display too long to be a number: the conversion reads it all, and the
// error box quotes its two ends.
bench::Side operator_on_a_long_text(std::size_t length) {
    auto display = std::make_shared<LongDisplay>(length);
    return {[display](long times) {
                for (long i = 0; i < times; ++i) {
                    display->form.key_press_event(u'+');
                    display->calculator.forget_boxes();
                }
            },
            static_cast<double>(length)};
}

// Typing a number of n digits into a fresh calculator: each digit is appended in place, so
// the time per digit stays flat and typing is linear in n.
bench::Side typing_digits(std::size_t digits) {
    return {[digits](long times) {
                for (long t = 0; t < times; ++t) {
                    LongDisplay display(0);
                    for (std::size_t i = 0; i < digits; ++i) {
                        display.form.key_press_event(static_cast<char16_t>(u'1' + i % 9));
                    }
                    benchmark::DoNotOptimize(display.form.edtvalor->text().data());
                }
            },
            static_cast<double>(digits)};
}

struct Case {
    const char* name;
    const char* unit;
    bench::Side (*side)(std::size_t length);
};

} // namespace

int main(int argc, char** argv) {
    bench::Settings settings;
    if (!bench::parse(argc, argv, settings)) {
        return 2;
    }
    // glibc maps each block above 128 KiB afresh, and gives freed memory at the top of its heap
    // back, until a block that large has been freed; then it raises both thresholds for good.
    // The figures would depend on which case ran before, and a key would pay for page faults.
    // Fixed thresholds above the longest display keep every case on a heap that stays.
    constexpr int threshold = 64 * 1024 * 1024;
    if (mallopt(M_MMAP_THRESHOLD, threshold) != 1 || mallopt(M_TRIM_THRESHOLD, threshold) != 1) {
        std::fprintf(stderr, "mallopt refused a threshold\n");
        return 1;
    }
    const Case cases[] = {
        {"DigitThenBackspace", "key and character", &digit_then_backspace},
        {"CommaOnACommaDisplay", "key and character", &comma_on_a_comma_display},
        {"OperatorOnALongText", "key and character", &operator_on_a_long_text},
        {"TypingDigits", "digit", &typing_digits},
    };
    // Each length against the one ten times shorter.
    const std::size_t lengths[] = {10'000, 100'000, 1'000'000};
    std::printf("each ratio: median of pairs of %.1f ms slices of its two sides in turn\n",
                settings.slice_seconds * 1000);
    bench::Ratios ratios;
    for (const Case& c : cases) {
        for (std::size_t i = 1; i < std::size(lengths); ++i) {
            ratios.add(c.side(lengths[i]), c.side(lengths[i - 1]));
        }
    }
    ratios.run(settings);
    std::size_t index = 0;
    for (const Case& c : cases) {
        std::printf("\n%s, ns per %s (median of each side's slices):\n", c.name, c.unit);
        for (std::size_t i = 1; i < std::size(lengths); ++i) {
            const bench::Paired result = ratios[index++];
            char label[64];
            std::snprintf(label, sizeof label, "  %zu (%.3f) / %zu (%.3f):", lengths[i],
                          result.a_ns.median, lengths[i - 1], result.b_ns.median);
            bench::print_ratio(label, result.ratio);
        }
    }
    return 0;
}
