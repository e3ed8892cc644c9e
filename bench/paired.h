// Ratios of two timings measured in pairs taken close together. The two sides of a ratio run
// in turn, in slices of about a millisecond each on the same inputs, alternately first and
// second; each pair gives one ratio, and the ratio reported is the median over the pairs with
// its interquartile range. A slow moment on a shared machine then falls on both sides of one
// pair, or spoils that pair alone, instead of one side of the whole ratio.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace bench {

// The median and quartiles of a set of values (linear between order statistics).
struct Summary {
    double median = 0;
    double first_quartile = 0;
    double third_quartile = 0;
    std::size_t count = 0;
};

inline double quantile(const std::vector<double>& sorted, double q) {
    const double at = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
}

inline Summary summarize(std::vector<double> values) {
    Summary summary;
    summary.count = values.size();
    if (values.empty()) {
        return summary;
    }
    std::sort(values.begin(), values.end());
    summary.median = quantile(values, 0.5);
    summary.first_quartile = quantile(values, 0.25);
    summary.third_quartile = quantile(values, 0.75);
    return summary;
}

// One side of a ratio: run(n) does its work n times over, each time on `items` items (inputs,
// or keys times characters), so that sides of different sizes compare per item.
struct Side {
    std::function<void(long)> run;
    double items = 1;
};

struct Settings {
    int pairs = 101;
    double slice_seconds = 0.001;
};

// Reads --pairs=N and --slice-ms=X from the command line; false, after a message, on anything
// else.
inline bool parse(int argc, char** argv, Settings& settings) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        char* end = nullptr;
        if (std::strncmp(arg, "--pairs=", 8) == 0) {
            const long pairs = std::strtol(arg + 8, &end, 10);
            if (*end == '\0' && pairs >= 1 && pairs <= 100000) {
                settings.pairs = static_cast<int>(pairs);
                continue;
            }
        } else if (std::strncmp(arg, "--slice-ms=", 11) == 0) {
            const double ms = std::strtod(arg + 11, &end);
            if (*end == '\0' && ms > 0 && ms <= 10000) {
                settings.slice_seconds = ms / 1000;
                continue;
            }
        }
        std::fprintf(stderr, "usage: %s [--pairs=N] [--slice-ms=MILLISECONDS]\n", argv[0]);
        return false;
    }
    return true;
}

inline double seconds_of(const Side& side, long times) {
    const auto start = std::chrono::steady_clock::now();
    side.run(times);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds that one run of the side's work takes, from runs that last a quarter of the slice.
inline double seconds_per_run(const Side& side, double slice_seconds) {
    for (long times = 1;; times *= 2) {
        const double seconds = seconds_of(side, times);
        if (seconds >= slice_seconds / 4 || times >= (1L << 30)) {
            return std::max(seconds, 1e-9) / static_cast<double>(times);
        }
    }
}

// How many runs fill a slice; at least one.
inline long runs_in(double slice_seconds, double run_seconds) {
    return std::max(1L, static_cast<long>(std::min(slice_seconds / run_seconds, 1e9)));
}

struct Paired {
    Summary ratio; // a over b, per item, one per pair
    Summary a_ns;  // nanoseconds per item of each side, one per slice
    Summary b_ns;
};

// Ratios measured together: pair k of every ratio is taken before pair k + 1 of any, so that a
// slow stretch of the whole run falls on all of them alike, and on a minority of each one's
// pairs as long as it lasts less than half the run.
class Ratios {
  public:
    // Adds the ratio a over b; returns its index.
    std::size_t add(Side a, Side b) {
        Entry& entry = entries_.emplace_back();
        entry.a = std::move(a);
        entry.b = std::move(b);
        return entries_.size() - 1;
    }

    void run(const Settings& settings) {
        for (Entry& entry : entries_) {
            // Both slices of a pair last about as long: the slice, or one run of the slower.
            const double a_run = seconds_per_run(entry.a, settings.slice_seconds);
            const double b_run = seconds_per_run(entry.b, settings.slice_seconds);
            const double slice = std::max({settings.slice_seconds, a_run, b_run});
            entry.a_times = runs_in(slice, a_run);
            entry.b_times = runs_in(slice, b_run);
        }
        for (int pair = 0; pair < settings.pairs; ++pair) {
            for (Entry& entry : entries_) {
                double a_seconds = 0, b_seconds = 0;
                if (pair % 2 == 0) {
                    a_seconds = seconds_of(entry.a, entry.a_times);
                    b_seconds = seconds_of(entry.b, entry.b_times);
                } else {
                    b_seconds = seconds_of(entry.b, entry.b_times);
                    a_seconds = seconds_of(entry.a, entry.a_times);
                }
                const double a_ns =
                    a_seconds * 1e9 / (static_cast<double>(entry.a_times) * entry.a.items);
                const double b_ns =
                    b_seconds * 1e9 / (static_cast<double>(entry.b_times) * entry.b.items);
                entry.a_ns.push_back(a_ns);
                entry.b_ns.push_back(b_ns);
                entry.ratios.push_back(a_ns / b_ns);
            }
        }
    }

    Paired operator[](std::size_t index) const {
        const Entry& entry = entries_.at(index);
        return {summarize(entry.ratios), summarize(entry.a_ns), summarize(entry.b_ns)};
    }

  private:
    struct Entry {
        Side a, b;
        long a_times = 1, b_times = 1;
        std::vector<double> ratios, a_ns, b_ns;
    };
    std::vector<Entry> entries_;
};

// Nanoseconds per item of one side alone, one figure per slice.
inline Summary per_item(const Side& side, const Settings& settings) {
    const long times =
        runs_in(settings.slice_seconds, seconds_per_run(side, settings.slice_seconds));
    seconds_of(side, times);
    std::vector<double> ns;
    for (int slice = 0; slice < settings.pairs; ++slice) {
        ns.push_back(seconds_of(side, times) * 1e9 / (static_cast<double>(times) * side.items));
    }
    return summarize(ns);
}

enum class Bound { none, at_least, at_most };

// One line: the label, the median ratio, its interquartile range and the number of pairs, and
// whether the median meets the target.
inline void print_ratio(const char* label, const Summary& ratio, Bound bound = Bound::none,
                        double target = 0) {
    char range[48];
    std::snprintf(range, sizeof range, "%.2f-%.2f", ratio.first_quartile, ratio.third_quartile);
    std::printf("%-38s %6.2f  IQR %-11s %4zu pairs", label, ratio.median, range, ratio.count);
    if (bound != Bound::none) {
        const bool met = bound == Bound::at_least ? ratio.median >= target : ratio.median <= target;
        std::printf("  target %s %g: %s", bound == Bound::at_least ? ">=" : "<=", target,
                    met ? "met" : "MISSED");
    }
    std::printf("\n");
}

} // namespace bench
