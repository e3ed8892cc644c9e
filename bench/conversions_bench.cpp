// StrToFloat and FloatToStr against glibc's strtold and snprintf("%.15Lg") on the same
// inputs, in the representation of this build (the x87 or the software type), and each
// checked operation of the run time against the software type's; prints the ratios at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "rtl/arithmetic.h"
#include "rtl/float_to_str.h"
#include "rtl/soft_extended.h"
#include "rtl/str_to_float.h"

namespace {

// Short integers, 15-digit decimals and exponents.
const std::vector<std::string> mix = {"7",
                                      "42",
                                      "123",
                                      "2024",
                                      "65535",
                                      "0,5",
                                      "3,14",
                                      "0,333333333333333",
                                      "123456,789012345",
                                      "999999999999999",
                                      "0,000123456789012",
                                      "1E-5",
                                      "1E300",
                                      "1,23E-5",
                                      "6,02214076E23",
                                      "-12",
                                      "-0,666666666666667",
                                      "1,5E-300"};
// Beyond the double range, where glibc's conversions slow down most.
const std::vector<std::string> extended = {"1,5E4000",  "3E-4000",    "1,18973149535723E4932",
                                           "4,5E-4900", "-7,25E3000", "9E-3500"};

struct Inputs {
    std::vector<std::u16string> ours;
    std::vector<std::string> glibc; // "." as the separator, as strtold in the C locale wants
    std::vector<rtl::Extended> values;
    std::vector<long double> glibc_values;
};

Inputs make(const std::vector<std::string>& texts) {
    Inputs in;
    for (const std::string& text : texts) {
        std::u16string u(text.begin(), text.end());
        std::string c = text;
        for (char& ch : c) {
            ch = ch == ',' ? '.' : ch;
        }
        in.values.push_back(*rtl::try_str_to_float(u, u','));
        in.glibc_values.push_back(std::strtold(c.c_str(), nullptr));
        in.ours.push_back(std::move(u));
        in.glibc.push_back(std::move(c));
    }
    return in;
}

const Inputs& inputs(bool wide) {
    static const Inputs narrow_set = make(mix);
    static const Inputs wide_set = make(extended);
    return wide ? wide_set : narrow_set;
}

void StrToFloat(benchmark::State& state) {
    const Inputs& in = inputs(state.range(0) != 0);
    for (auto _ : state) {
        for (const auto& text : in.ours) {
            benchmark::DoNotOptimize(rtl::try_str_to_float(text, u','));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(in.ours.size()));
}

void Strtold(benchmark::State& state) {
    const Inputs& in = inputs(state.range(0) != 0);
    for (auto _ : state) {
        for (const auto& text : in.glibc) {
            benchmark::DoNotOptimize(std::strtold(text.c_str(), nullptr));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(in.glibc.size()));
}

void FloatToStr(benchmark::State& state) {
    const Inputs& in = inputs(state.range(0) != 0);
    for (auto _ : state) {
        for (rtl::Extended value : in.values) {
            benchmark::DoNotOptimize(rtl::FloatToStr(value));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(in.values.size()));
}

void Snprintf(benchmark::State& state) {
    const Inputs& in = inputs(state.range(0) != 0);
    char buffer[64];
    for (auto _ : state) {
        for (long double value : in.glibc_values) {
            benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.15Lg", value));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(in.values.size()));
}

// Operand pairs as the calculator meets them: the values of the mix, each with each.
struct Pairs {
    std::vector<rtl::Extended> a, b;
    std::vector<rtl::ExtendedBits> a_bits, b_bits;
};

const Pairs& pairs() {
    static const Pairs p = [] {
        Pairs out;
        const Inputs& in = inputs(false);
        for (rtl::Extended x : in.values) {
            for (rtl::Extended y : in.values) {
                out.a.push_back(x);
                out.b.push_back(y);
                out.a_bits.push_back(x.bits());
                out.b_bits.push_back(y.bits());
            }
        }
        return out;
    }();
    return p;
}

// The run time's checked operation, in this build's representation.
template <rtl::Extended (*operation)(rtl::Extended, rtl::Extended)>
void Operation(benchmark::State& state) {
    const Pairs& p = pairs();
    for (auto _ : state) {
        for (std::size_t i = 0; i < p.a.size(); ++i) {
            benchmark::DoNotOptimize(operation(p.a[i], p.b[i]));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(p.a.size()));
}

// The software type's operation with the same overflow check.
template <rtl::ExtendedBits (*operation)(rtl::ExtendedBits, rtl::ExtendedBits)>
void SoftOperation(benchmark::State& state) {
    const Pairs& p = pairs();
    for (auto _ : state) {
        for (std::size_t i = 0; i < p.a.size(); ++i) {
            const rtl::ExtendedBits r = operation(p.a_bits[i], p.b_bits[i]);
            if (r.is_inf()) {
                state.SkipWithError("overflow");
            }
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(p.a.size()));
}

BENCHMARK(Operation<rtl::add>)->Name("Add");
BENCHMARK(SoftOperation<rtl::soft::add>)->Name("SoftAdd");
BENCHMARK(Operation<rtl::subtract>)->Name("Subtract");
BENCHMARK(SoftOperation<rtl::soft::subtract>)->Name("SoftSubtract");
BENCHMARK(Operation<rtl::multiply>)->Name("Multiply");
BENCHMARK(SoftOperation<rtl::soft::multiply>)->Name("SoftMultiply");
BENCHMARK(Operation<rtl::divide>)->Name("Divide");
BENCHMARK(SoftOperation<rtl::soft::divide>)->Name("SoftDivide");

BENCHMARK(StrToFloat)->Arg(0)->Arg(1);
BENCHMARK(Strtold)->Arg(0)->Arg(1);
BENCHMARK(FloatToStr)->Arg(0)->Arg(1);
BENCHMARK(Snprintf)->Arg(0)->Arg(1);

// Keeps each benchmark's best time per item over its repetitions (the least disturbed by
// other load on the machine) so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto items = run.counters.find("items_per_second");
            if (run.run_type != Run::RT_Iteration || items == run.counters.end() ||
                items->second.value <= 0) {
                continue;
            }
            const double ns = 1e9 / items->second.value;
            auto [it, inserted] = per_item_ns.try_emplace(run.run_name.str(), ns);
            if (!inserted && ns < it->second) {
                it->second = ns;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> per_item_ns;
};

} // namespace

int main(int argc, char** argv) {
    char repetitions[] = "--benchmark_repetitions=5";
    std::vector<char*> args{argv[0], repetitions}; // a later flag of the caller's still wins
    for (int i = 1; i < argc; ++i) {
        args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.per_item_ns;
    auto ratio = [&](const char* a, const char* b) { return t.at(a) / t.at(b); };
    if (t.size() < 16) {
        return 0; // a filtered run: no ratios to show
    }
    std::printf("\nrepresentation of this build: %s\n",
                rtl::extended_is_x87 ? "x87 (guarded)" : "software");
    std::printf("\nper item: StrToFloat %.1f ns (extended %.1f), strtold %.1f ns (extended %.1f)\n",
                t["StrToFloat/0"], t["StrToFloat/1"], t["Strtold/0"], t["Strtold/1"]);
    std::printf("          FloatToStr %.1f ns (extended %.1f), %%.15Lg %.1f ns (extended %.1f)\n",
                t["FloatToStr/0"], t["FloatToStr/1"], t["Snprintf/0"], t["Snprintf/1"]);
    std::printf("strtold / StrToFloat on the mix:          %.2f (target >= 3.5)\n",
                ratio("Strtold/0", "StrToFloat/0"));
    std::printf("%%.15Lg / FloatToStr on the mix:           %.2f (target >= 5)\n",
                ratio("Snprintf/0", "FloatToStr/0"));
    std::printf("StrToFloat, extended range / mix:         %.2f (target <= 2)\n",
                ratio("StrToFloat/1", "StrToFloat/0"));
    std::printf("FloatToStr, extended range / mix:         %.2f (target <= 2)\n",
                ratio("FloatToStr/1", "FloatToStr/0"));
    for (const char* op : {"Add", "Subtract", "Multiply", "Divide"}) {
        const std::string soft = std::string("Soft") + op;
        if (rtl::extended_is_x87) {
            std::printf("%-8s %5.1f ns, software type %5.1f ns: %.2f (target <= 4)\n", op, t[op],
                        t[soft], t[soft] / t[op]);
        } else {
            // Here both are the software type: the checked entry against the bare operation.
            // Its ratio to the x87 is this checked time over the x87 build's.
            std::printf("%-8s %5.1f ns, bare software operation %5.1f ns\n", op, t[op], t[soft]);
        }
    }
    return 0;
}
