// The scripted tool on one long line: the time per key must stay flat from a thousand to ten
// million keys, for digits, Backspace (after as many digits), {copy} and {paste:1}. Each
// line runs through the tool's own line runner, as its bytes would arrive on standard input;
// the JSON answer is counted, not kept.
//   script_line_bench [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "json.h"
#include "line_runner.h"

namespace {

class CountingOut final : public script::JsonOut {
  public:
    void write(std::string_view piece) override { bytes += piece.size(); }
    std::size_t bytes = 0;
};

std::string repeated(std::string_view key, std::size_t times) {
    std::string line;
    line.reserve(key.size() * times + 1);
    for (std::size_t i = 0; i < times; ++i) {
        line += key;
    }
    return line;
}

// Runs the line (keys of them) once per iteration, in pieces as standard input brings them.
void run_line(benchmark::State& state, const std::string& line, std::size_t keys) {
    constexpr std::size_t piece = 65536;
    for (auto _ : state) {
        CountingOut out;
        script::LineRunner runner(out);
        for (std::size_t at = 0; at < line.size(); at += piece) {
            runner.feed(std::string_view(line).substr(at, piece));
        }
        runner.finish();
        benchmark::DoNotOptimize(out.bytes);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys));
    // Seconds per key, printed with an SI prefix (n for nanoseconds).
    state.counters["per_key"] = benchmark::Counter(static_cast<double>(keys),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

std::size_t keys_of(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0));
}

void Digits(benchmark::State& state) {
    const std::size_t keys = keys_of(state);
    std::string line;
    line.reserve(keys + 1);
    for (std::size_t i = 0; i < keys; ++i) {
        line += static_cast<char>('1' + i % 9);
    }
    line += '\n';
    run_line(state, line, keys);
}

// keys/2 digits, then as many Backspaces: every one of them cuts the display's last unit.
void DigitsThenBackspaces(benchmark::State& state) {
    const std::size_t keys = keys_of(state);
    run_line(state, repeated("7", keys / 2) + repeated("{key:8}", keys / 2) + "\n", keys);
}

// {copy} after a digit: the display's one character goes to the clipboard each time.
void Copy(benchmark::State& state) {
    const std::size_t keys = keys_of(state);
    run_line(state, "5" + repeated("{copy}", keys - 1) + "\n", keys);
}

// {paste:1}: the clipboard's text set, then Ctrl+V over the whole display.
void Paste(benchmark::State& state) {
    const std::size_t keys = keys_of(state);
    run_line(state, repeated("{paste:1}", keys) + "\n", keys);
}

constexpr std::int64_t fewest = 1'000;
constexpr std::int64_t most = 10'000'000;

} // namespace

BENCHMARK(Digits)->RangeMultiplier(10)->Range(fewest, most)->Unit(benchmark::kMillisecond);
BENCHMARK(DigitsThenBackspaces)
    ->RangeMultiplier(10)
    ->Range(fewest, most)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Copy)->RangeMultiplier(10)->Range(fewest, most)->Unit(benchmark::kMillisecond);
BENCHMARK(Paste)->RangeMultiplier(10)->Range(fewest, most)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
