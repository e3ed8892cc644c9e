// StrToFloat and FloatToStr against glibc's strtold and snprintf("%.15Lg") on the same
// inputs, in the representation of this build (the x87 or the software type), and each
// checked operation of the run time against the software type's bare operation. Every ratio
// comes from pairs of short slices of its two sides taken in turn (paired.h).
//   conversions_bench [--pairs=N] [--slice-ms=MILLISECONDS]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "paired.h"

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

// Four parallel vectors: index i stands for the same text in each. The values are parsed once
// here, so the formatting sides start from ready numbers and no parsing falls into their timed
// loops.
struct Inputs {
    std::vector<std::u16string> ours;
    std::vector<std::string> glibc; // "." as the separator, as strtold in the C locale wants
    std::vector<rtl::Extended> values;
    std::vector<long double> glibc_values;
};

// Each text has to be one that try_str_to_float accepts, because its result is dereferenced
// without a check. An entry added to the lists above must keep to that form, with a comma as the
// separator.
Inputs make(const std::vector<std::string>& texts) {
    Inputs in;
    for (const std::string& text : texts) {
        // Copies char by char into 16-bit units, which is right only while the texts are plain
        // ASCII.
        std::u16string u(text.begin(), text.end());
        std::string c = text;
        for (char& ch : c) {
            // "3,14" becomes "3.14"; a text without a comma, such as "1E300", stays as it is.
            ch = ch == ',' ? '.' : ch;
        }
        // Both conversions read u and c, so they come before the moves below that empty them.
        in.values.push_back(*rtl::try_str_to_float(u, u','));
        in.glibc_values.push_back(std::strtold(c.c_str(), nullptr));
        in.ours.push_back(std::move(u));
        in.glibc.push_back(std::move(c));
    }
    return in;
}

// The first call builds both sets, whichever one it asks for. They live until the program ends,
// which the sides below rely on: their lambdas hold a reference to the set, not a copy.
const Inputs& inputs(bool wide) {
    static const Inputs narrow_set = make(mix);
    static const Inputs wide_set = make(extended);
    return wide ? wide_set : narrow_set;
}

// Each side runs its conversion over every input of the set, `times` times over.
bench::Side str_to_float(const Inputs& in) {
    // The second member is the number of conversions in one pass, 18 for the mix and 6 for the
    // extended set. Times of sets of different sizes can be compared only per item.
    return {[&in](long times) {
                for (long i = 0; i < times; ++i) {
                    for (const auto& text : in.ours) {
                        // DoNotOptimize makes the result count as used; without it the compiler
                        // could drop a conversion whose result nobody reads.
                        benchmark::DoNotOptimize(rtl::try_str_to_float(text, u','));
                    }
                }
            },
            static_cast<double>(in.ours.size())};
}

bench::Side strtold(const Inputs& in) {
    return {[&in](long times) {
                for (long i = 0; i < times; ++i) {
                    for (const auto& text : in.glibc) {
                        // The std:: is needed: inside this namespace a plain strtold would find
                        // the enclosing function instead of the library's.
                        benchmark::DoNotOptimize(std::strtold(text.c_str(), nullptr));
                    }
                }
            },
            static_cast<double>(in.glibc.size())};
}

bench::Side float_to_str(const Inputs& in) {
    return {[&in](long times) {
                for (long i = 0; i < times; ++i) {
                    for (rtl::Extended value : in.values) {
                        benchmark::DoNotOptimize(rtl::FloatToStr(value));
                    }
                }
            },
            static_cast<double>(in.values.size())};
}

bench::Side snprintf_15(const Inputs& in) {
    return {[&in](long times) {
                // Ample for the longest output: "-1.18973149535723e+4932" would take 23 characters
                // and the terminator.
                char buffer[64];
                for (long i = 0; i < times; ++i) {
                    // These come from strtold, so each formatter is given the numbers that its own
                    // side's parser produced.
                    for (long double value : in.glibc_values) {
                        benchmark::DoNotOptimize(
                            std::snprintf(buffer, sizeof buffer, "%.15Lg", value));
                    }
                }
            },
            static_cast<double>(in.glibc_values.size())};
}

// Operand pairs as the calculator meets them: the values of the mix, each with each.
struct Pairs {
    // Parallel again: index i is one operand pair, held in both forms so that neither side
    // converts its operands while it is timed.
    std::vector<rtl::Extended> a, b;
    std::vector<rtl::ExtendedBits> a_bits, b_bits;
};

const Pairs& pairs() {
    // Runs once, at the first call, and gives 18 x 18 = 324 pairs. The mix suits all four
    // operations: it has no zero to divide by, and its largest product, 1E300 x 1E300 = 1E600, is
    // far inside the extended range. The extended set would not do, as 1,5E4000 squared is beyond
    // it.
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
template <rtl::Extended (*operation)(rtl::Extended, rtl::Extended)> bench::Side checked() {
    // The operation is a template argument, so the loop calls a function known at compile time and
    // not one through a run-time pointer. The captured reference stays valid because the pairs are
    // static.
    const Pairs& p = pairs();
    return {[&p](long times) {
                for (long t = 0; t < times; ++t) {
                    for (std::size_t i = 0; i < p.a.size(); ++i) {
                        benchmark::DoNotOptimize(operation(p.a[i], p.b[i]));
                    }
                }
            },
            static_cast<double>(p.a.size())};
}

// The software type's operation with the same overflow check.
long overflows = 0;

template <rtl::ExtendedBits (*operation)(rtl::ExtendedBits, rtl::ExtendedBits)> bench::Side bare() {
    const Pairs& p = pairs();
    return {[&p](long times) {
                for (long t = 0; t < times; ++t) {
                    for (std::size_t i = 0; i < p.a.size(); ++i) {
                        const rtl::ExtendedBits r = operation(p.a_bits[i], p.b_bits[i]);
                        if (r.is_inf()) {
                            // Counts on every pass, so the total grows with the number of
                            // repetitions; main asks only whether it is zero.
                            ++overflows;
                        }
                        benchmark::DoNotOptimize(r);
                    }
                }
            },
            static_cast<double>(p.a.size())};
}

struct Operation {
    const char* name;
    bench::Side ours;
    bench::Side soft;
};

} // namespace

int main(int argc, char** argv) {
    bench::Settings settings;
    // Set before the options are parsed, so that it is a default which --pairs can replace.
    settings.pairs = 201;
    if (!bench::parse(argc, argv, settings)) {
        return 2;
    }
    using bench::Bound;
    const Inputs& mix_set = inputs(false);
    const Inputs& wide_set = inputs(true);
    bench::Ratios ratios;
    // The first side given to add is the numerator (a), the second the denominator (b). With
    // strtold at 350 ns and StrToFloat at 100 ns the ratio is 3.5, so higher is better for the run
    // time here.
    const std::size_t strtold_index = ratios.add(strtold(mix_set), str_to_float(mix_set));
    const std::size_t snprintf_index = ratios.add(snprintf_15(mix_set), float_to_str(mix_set));
    const std::size_t str_to_float_index =
        ratios.add(str_to_float(wide_set), str_to_float(mix_set));
    const std::size_t float_to_str_index =
        ratios.add(float_to_str(wide_set), float_to_str(mix_set));
    // Building this table also builds the operand pairs, ahead of any timing.
    const Operation operations[] = {
        {"Add", checked<rtl::add>(), bare<rtl::soft::add>()},
        {"Subtract", checked<rtl::subtract>(), bare<rtl::soft::subtract>()},
        {"Multiply", checked<rtl::multiply>(), bare<rtl::soft::multiply>()},
        {"Divide", checked<rtl::divide>(), bare<rtl::soft::divide>()},
    };
    // The x87 build: the software type over the x87. The software build, where both are the
    // software type: the checked entry over the bare operation (its ratio to the x87 is this
    // checked time over the x87 build's).
    std::vector<std::size_t> operation_index;
    for (const Operation& operation : operations) {
        // The choice of build swaps the two sides, so a_ns and b_ns change meaning with it. The
        // printing loop at the end has to branch on the same condition.
        operation_index.push_back(rtl::extended_is_x87
                                      ? ratios.add(operation.soft, operation.ours)
                                      : ratios.add(operation.ours, operation.soft));
    }
    // Every side has to be added before this, and the results are read only after it.
    ratios.run(settings);
    const bench::Paired strtold_mix = ratios[strtold_index];
    const bench::Paired snprintf_mix = ratios[snprintf_index];
    const bench::Paired str_to_float_range = ratios[str_to_float_index];
    const bench::Paired float_to_str_range = ratios[float_to_str_index];
    // glibc beyond the double range, for the record: no ratio of ours depends on it.
    const bench::Summary strtold_wide = bench::per_item(strtold(wide_set), settings);
    const bench::Summary snprintf_wide = bench::per_item(snprintf_15(wide_set), settings);

    std::printf("representation of this build: %s\n",
                rtl::extended_is_x87 ? "x87 (guarded)" : "software");
    std::printf("each ratio: median of pairs of %.1f ms slices of its two sides in turn\n\n",
                settings.slice_seconds * 1000);
    // StrToFloat on the mix is side b of its pair with strtold; its extended figure is side a of
    // the range pair.
    std::printf("per item: StrToFloat %.1f ns (extended %.1f), strtold %.1f ns (extended %.1f)\n",
                strtold_mix.b_ns.median, str_to_float_range.a_ns.median, strtold_mix.a_ns.median,
                strtold_wide.median);
    std::printf("          FloatToStr %.1f ns (extended %.1f), %%.15Lg %.1f ns (extended %.1f)\n",
                snprintf_mix.b_ns.median, float_to_str_range.a_ns.median, snprintf_mix.a_ns.median,
                snprintf_wide.median);
    bench::print_ratio("strtold / StrToFloat on the mix:", strtold_mix.ratio, Bound::at_least, 3.5);
    bench::print_ratio("%.15Lg / FloatToStr on the mix:", snprintf_mix.ratio, Bound::at_least, 5);
    bench::print_ratio("StrToFloat, extended range / mix:", str_to_float_range.ratio,
                       Bound::at_most, 2);
    bench::print_ratio("FloatToStr, extended range / mix:", float_to_str_range.ratio,
                       Bound::at_most, 2);

    // operation_index was filled in the order of operations, so the same i serves both.
    for (std::size_t i = 0; i < std::size(operations); ++i) {
        const char* name = operations[i].name;
        const bench::Paired p = ratios[operation_index[i]];
        char label[64];
        if (rtl::extended_is_x87) {
            std::printf("%-8s %5.1f ns, software type %5.1f ns\n", name, p.b_ns.median,
                        p.a_ns.median);
            std::snprintf(label, sizeof label, "%s, software type / x87:", name);
            bench::print_ratio(label, p.ratio, Bound::at_most, 4);
        } else {
            // Here a is the checked operation and b the bare one, the reverse of the branch above.
            // This ratio is printed without a bound.
            std::printf("%-8s %5.1f ns, bare software operation %5.1f ns\n", name, p.a_ns.median,
                        p.b_ns.median);
            std::snprintf(label, sizeof label, "%s, checked / bare:", name);
            bench::print_ratio(label, p.ratio);
        }
    }
    // Checked last, so the figures are printed even when the run ends with status 1. The ratios
    // themselves do not affect the status that main returns.
    if (overflows != 0) {
        std::fprintf(stderr, "an operation of the software type overflowed on the mix\n");
        return 1;
    }
    return 0;
}
