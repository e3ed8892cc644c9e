// Keys on a long display: an edit costs at most time linear in the display's length (a digit
// typed costs only its own). The per_char counters should stay flat from ten thousand to a
// million characters.
#include <benchmark/benchmark.h>

#include <string>

#include "headless_calculator.h"

namespace {

struct LongDisplay {
    explicit LongDisplay(std::size_t length) {
        calculator.set_display(std::u16string(length, u'1'));
    }
    script::HeadlessCalculator calculator;
    TQuantora& form = calculator.form();
};

void report(benchmark::State& state, double keys_per_iteration) {
    const auto length = static_cast<double>(state.range(0));
    state.SetComplexityN(state.range(0));
    // Seconds per key and character of the display.
    state.counters["per_char"] = benchmark::Counter(keys_per_iteration * length,
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// A digit appended, then taken away again by backspace: the display keeps its length.
void DigitThenBackspace(benchmark::State& state) {
    LongDisplay display(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        display.form.key_press_event(u'5');
        display.form.key_press_event(8);
    }
    report(state, 2);
}

// The comma on a display that holds one already: a search through the text, no change.
void CommaOnACommaDisplay(benchmark::State& state) {
    LongDisplay display(static_cast<std::size_t>(state.range(0)));
    display.form.key_press_event(u',');
    for (auto _ : state) {
        display.form.key_press_event(u',');
    }
    report(state, 1);
}

// An operator on a display that is no number: the conversion reads it all, and the error box
// quotes its two ends.
void OperatorOnALongText(benchmark::State& state) {
    LongDisplay display(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        display.form.key_press_event(u'+');
        display.calculator.forget_boxes();
    }
    report(state, 1);
}

// Typing a number of n digits into a fresh calculator: each digit is appended in place, so
// the per_digit counter stays flat and typing is linear in n.
void TypingDigits(benchmark::State& state) {
    const auto digits = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        LongDisplay display(0);
        for (std::size_t i = 0; i < digits; ++i) {
            display.form.key_press_event(static_cast<char16_t>(u'1' + i % 9));
        }
        benchmark::DoNotOptimize(display.form.edtvalor->text().data());
    }
    state.SetComplexityN(state.range(0));
    state.counters["per_digit"] = benchmark::Counter(
        static_cast<double>(digits),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

constexpr long shortest = 10'000;
constexpr long longest = 1'000'000;

BENCHMARK(DigitThenBackspace)->RangeMultiplier(10)->Range(shortest, longest)->Complexity();
BENCHMARK(CommaOnACommaDisplay)->RangeMultiplier(10)->Range(shortest, longest)->Complexity();
BENCHMARK(OperatorOnALongText)->RangeMultiplier(10)->Range(shortest, longest)->Complexity();
BENCHMARK(TypingDigits)->RangeMultiplier(10)->Range(shortest, longest)->Complexity();

} // namespace

BENCHMARK_MAIN();
