// Measures two X programs side by side on one display, in pairs of starts taken in turn: for
// each, the time from fork to the first paint of its top-level window (the first damage after
// which the window holds more than one colour), the time from a key press of a digit sent
// through XTest to the damage that shows it, and its private memory (Private_Clean plus
// Private_Dirty of /proc/PID/smaps_rollup) once both have settled after their starts and again
// after the keys, then also its written part (Private_Dirty) alone. Both programs of a pair are up
// at once; their keys go in blocks, alternately first, so that a slow moment falls on both. Each
// pair gives one ratio per figure, program over reference; the ratios printed are the medians over
// the pairs with their interquartile range. The first pair is a warm-up and not counted. It asserts
// nothing.
//   gtk_window_launcher [--pairs=N] [--keys=N] PROGRAM [ARGUMENT...] -- REFERENCE [ARGUMENT...]
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "gtk_window/x_session.h"
#include "paired.h"

namespace {

using bench::median;
using bench::private_mb;

// A start that has painted nothing by then has failed; a key that shows nothing by then is lost.
constexpr double start_limit_ms = 15000;
constexpr double key_limit_ms = 2000;
// A window has settled when it has drawn nothing for this long (waited for 3 s at most).
constexpr double settle_ms = 300;
constexpr double settle_limit_ms = 3000;
constexpr double key_settle_ms = 30;
constexpr int keys_per_block = 10;

struct Program {
    std::vector<std::string> command;
    const char* label;
    pid_t pid = -1;
    Window window = None;
};

struct Key {
    std::optional<double> ms; // nothing when the key showed nothing
    bool whole = false;
};

struct Start {
    double first_paint_ms = 0;
    bool settled_as_first_drawn = true; // the settled picture is the first one painted
};

class Bench {
  public:
    explicit Bench(Display* display) : x_(display, settle_limit_ms) {}

    // Starts the program and waits for its first paint and then for it to settle.
    std::optional<Start> start(Program& program) {
        bench::Started started = x_.start(program.command, start_limit_ms, settle_ms);
        program.pid = started.pid;
        program.window = started.window;
        if (started.ended) {
            std::printf("%s ended (status %d) before painting its window\n", program.label,
                        started.status);
            return std::nullopt;
        }
        if (started.window == None) {
            std::printf("%s painted nothing within %.0f s\n", program.label, start_limit_ms / 1000);
            return std::nullopt;
        }
        return Start{started.first_paint_ms,
                     x_.picture_of(program.window) == started.first_picture};
    }

    void focus(const Program& program) { x_.focus(program.window, settle_ms / 3); }

    // Presses and releases a digit: the time from the press to the window's next damage, and
    // whether that damage showed the key's whole change (the picture then is the one that the
    // window settles on, and differs from the one before).
    Key key(const Program& program, KeySym digit) {
        const bench::Picture before = x_.picture_of(program.window);
        bench::Picture shown;
        Key result;
        result.ms = x_.key(program.window, digit, key_limit_ms, key_settle_ms, &shown);
        result.whole = result.ms && shown != before && shown == x_.picture_of(program.window);
        return result;
    }

    void stop(Program& program) {
        bench::end_process(program.pid);
        program.window = None;
        x_.drain();
    }

    // Whether the two windows overlap (then one would hide the other's drawing).
    bool overlap(const Program& a, const Program& b) { return x_.overlap(a.window, b.window); }

  private:
    bench::XSession x_;
};

// What one program gave in one pair.
struct Figures {
    double first_paint_ms = 0;
    std::vector<double> keys_ms;
    double start_mb = 0;
    double keys_mb = 0;
    double keys_dirty_mb = 0;
};

std::string joined(const std::vector<std::string>& command) {
    std::string line;
    for (const std::string& arg : command) {
        line += (line.empty() ? "" : " ") + arg;
    }
    return line;
}

struct Options {
    std::vector<std::string> program, reference;
    int pairs = 21;
    int keys = 40;
};

bool parse(int argc, char** argv, Options& options) {
    long pairs = options.pairs, keys = options.keys;
    int i =
        bench::parse_counts(argc, argv, {{"pairs", 1, 10000, pairs}, {"keys", 1, 100000, keys}});
    if (i < 0) {
        return false;
    }
    options.pairs = static_cast<int>(pairs);
    options.keys = static_cast<int>(keys);
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        options.program.emplace_back(argv[i]);
    }
    for (++i; i < argc; ++i) {
        options.reference.emplace_back(argv[i]);
    }
    return !options.program.empty() && !options.reference.empty();
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: gtk_window_launcher [--pairs=N] [--keys=N] PROGRAM [ARGUMENT...] -- "
                     "REFERENCE [ARGUMENT...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Bench bench(display);
    Program sides[2] = {{options.program, "program"}, {options.reference, "reference"}};
    std::printf("program: %s\nreference: %s\n", joined(options.program).c_str(),
                joined(options.reference).c_str());
    std::printf("each pair: both started in turn, then %d digit keys each in blocks of %d, "
                "alternately first\n",
                options.keys, keys_per_block);

    std::vector<double> paint_ratios, key_ratios, start_mb_ratios, keys_mb_ratios, dirty_ratios;
    std::vector<Figures> all[2];
    int failed_pairs = 0, lost_keys = 0, repainted = 0;
    int partly_shown[2] = {0, 0};
    for (int pair = 0; pair <= options.pairs; ++pair) {
        const bool warm_up = pair == 0;
        // The order alternates: each side starts as often first as second.
        const int first = pair % 2;
        Figures figures[2];
        bool ok = true;
        for (int turn = 0; turn < 2 && ok; ++turn) {
            Program& side = sides[(first + turn) % 2];
            const std::optional<Start> started = bench.start(side);
            if (!started) {
                ok = false;
                break;
            }
            if (!started->settled_as_first_drawn) {
                ++repainted;
            }
            figures[(first + turn) % 2].first_paint_ms = started->first_paint_ms;
        }
        // Read with both up: the libraries that both map are then shared, not counted as the
        // private memory of whichever runs alone, and what is left is each one's own.
        if (ok) {
            for (int which = 0; which < 2; ++which) {
                figures[which].start_mb = private_mb(sides[which].pid);
            }
        }
        if (ok && bench.overlap(sides[0], sides[1])) {
            std::printf("the two windows overlap: place them apart\n");
            bench.stop(sides[0]);
            bench.stop(sides[1]);
            return 1;
        }
        for (int done = 0; ok && done < options.keys;) {
            const int block = std::min(keys_per_block, options.keys - done);
            const int block_first = (done / keys_per_block + pair) % 2;
            for (int turn = 0; turn < 2; ++turn) {
                const int which = (block_first + turn) % 2;
                bench.focus(sides[which]);
                for (int k = 0; k < block; ++k) {
                    // 1 to 9: a leading 0 may leave a display unchanged.
                    const KeySym digit = static_cast<KeySym>(XK_1 + (done + k) % 9);
                    const Key shown = bench.key(sides[which], digit);
                    if (shown.ms) {
                        figures[which].keys_ms.push_back(*shown.ms);
                        partly_shown[which] += shown.whole ? 0 : 1;
                    } else {
                        ++lost_keys;
                    }
                }
            }
            done += block;
        }
        if (ok) {
            for (int which = 0; which < 2; ++which) {
                figures[which].keys_mb = private_mb(sides[which].pid);
                figures[which].keys_dirty_mb = private_mb(sides[which].pid, true);
            }
        }
        bench.stop(sides[0]);
        bench.stop(sides[1]);
        if (warm_up) {
            continue;
        }
        const auto read = [](const Figures& f) {
            return !f.keys_ms.empty() && f.start_mb > 0 && f.keys_mb > 0 && f.keys_dirty_mb > 0;
        };
        if (!ok || !read(figures[0]) || !read(figures[1])) {
            std::printf("pair %2d: left out\n", pair);
            ++failed_pairs;
            continue;
        }
        const Figures &p = figures[0], &r = figures[1];
        const double p_key = median(p.keys_ms), r_key = median(r.keys_ms);
        paint_ratios.push_back(p.first_paint_ms / r.first_paint_ms);
        key_ratios.push_back(p_key / r_key);
        start_mb_ratios.push_back(p.start_mb / r.start_mb);
        keys_mb_ratios.push_back(p.keys_mb / r.keys_mb);
        dirty_ratios.push_back(p.keys_dirty_mb / r.keys_dirty_mb);
        std::printf("pair %2d: first paint %6.1f / %6.1f ms, key %5.2f / %5.2f ms, memory %5.1f / "
                    "%5.1f MB, after the keys %5.1f / %5.1f MB (written %4.1f / %4.1f)\n",
                    pair, p.first_paint_ms, r.first_paint_ms, p_key, r_key, p.start_mb, r.start_mb,
                    p.keys_mb, r.keys_mb, p.keys_dirty_mb, r.keys_dirty_mb);
        all[0].push_back(p);
        all[1].push_back(r);
    }
    std::printf("pairs left out: %d of %d; keys that showed nothing within %.0f s: %d; starts "
                "whose window changed after its first paint: %d\n",
                failed_pairs, options.pairs, key_limit_ms / 1000, lost_keys, repainted);
    std::printf("keys whose first damage did not show their whole change: program %d, "
                "reference %d\n",
                partly_shown[0], partly_shown[1]);
    if (paint_ratios.empty()) {
        std::printf("no pair gave figures for both: no ratio\n");
        return 1;
    }
    for (int which = 0; which < 2; ++which) {
        std::vector<double> paint, keys, start_mb, keys_mb, dirty_mb;
        for (const Figures& f : all[which]) {
            paint.push_back(f.first_paint_ms);
            keys.insert(keys.end(), f.keys_ms.begin(), f.keys_ms.end());
            start_mb.push_back(f.start_mb);
            keys_mb.push_back(f.keys_mb);
            dirty_mb.push_back(f.keys_dirty_mb);
        }
        std::printf("median, %-9s: first paint %6.1f ms, key %5.2f ms, memory %5.1f MB, after "
                    "the keys %5.1f MB (written %4.1f)\n",
                    sides[which].label, median(paint), median(keys), median(start_mb),
                    median(keys_mb), median(dirty_mb));
    }
    using bench::Bound;
    bench::print_ratio("first paint, program / reference:", bench::summarize(paint_ratios),
                       Bound::at_most, 1.1);
    bench::print_ratio("key to screen, program / reference:", bench::summarize(key_ratios),
                       Bound::at_most, 1.2);
    bench::print_ratio("memory after start, program / ref.:", bench::summarize(start_mb_ratios),
                       Bound::at_most, 1.2);
    bench::print_ratio("memory after keys, program / ref.:", bench::summarize(keys_mb_ratios),
                       Bound::at_most, 1.2);
    bench::print_ratio("written memory after keys, prog./ref.:", bench::summarize(dirty_ratios),
                       Bound::at_most, 1.2);
    XCloseDisplay(display);
    return 0;
}
