// Measures the native window with a long display against itself with a short one, on one X
// display, the two windows up side by side. In each round:
//  - paste to screen: Ctrl+V of 10^6 digits (then of 10^7) to the first damage that shows what
//    the window settles on;
//  - key to screen: digit keys in blocks of 10, alternately to the short and the long window,
//    each block followed by as many Backspaces, from the press to the window's next damage;
//    the ratios long over short;
//  - private memory (Private_Clean + Private_Dirty of /proc/PID/smaps_rollup) of the long
//    window fresh, after each paste and after the CE (Escape) that follows it;
//  - the end in view: the long display's pixels against the short one's, which holds the same
//    last digits alone;
//  - the answer of the window's main loop at 200,000 digits: a _NET_WM_PING round trip after
//    each pointer gesture on the display (a triple click, a drag from inside the selection with
//    a ping between its 16 moves, a double click, a drag-select, a middle click).
// The clipboard is served by xclip. It prints the figures and asserts nothing.
//   gtk_long_display [--rounds=N] [--keys=N] [--gesture-digits=N] PROGRAM [ARGUMENT...]
// (--gesture-digits: the display's length for the gestures, default 200000)
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gtk_window/x_session.h"
#include "paired.h"

namespace {

using bench::Clock;
using bench::ms_since;
using bench::private_mb;

constexpr double start_limit_ms = 15000;
constexpr double paste_limit_ms = 60000;
constexpr double key_limit_ms = 5000;
constexpr double ping_limit_ms = 60000;
constexpr double settle_limit_ms = 5000;
constexpr int keys_per_block = 10;
// The display's rectangle in the window at 96 pixels per inch, inside its frame.
constexpr int display_x = 10, display_y = 10, display_width = 196, display_height = 17;
// Its last digits: longer than the display is wide, so that both displays show only these.
const std::string tail = "1234567890123456789012345678901234567";

struct Program {
    pid_t pid = -1;
    Window window = None;
    pid_t clipboard_pid = -1;
};

class Bench {
  public:
    explicit Bench(Display* display)
        : x_(display, settle_limit_ms), clipboard_(XInternAtom(display, "CLIPBOARD", False)) {}

    // Starts the program and waits for its first paint and for it to settle.
    bool start(Program& program, const std::vector<std::string>& command) {
        const bench::Started started = x_.start(command, start_limit_ms, 300);
        program.pid = started.pid;
        program.window = started.window;
        if (started.window == None) {
            std::printf("the program painted nothing within %.0f s\n", start_limit_ms / 1000);
            return false;
        }
        return true;
    }

    void stop(Program& program) {
        bench::end_process(program.clipboard_pid);
        bench::end_process(program.pid);
        program.window = None;
        x_.drain();
    }

    void move(const Program& program, int x, int y) {
        XMoveWindow(x_.display(), program.window, x, y);
        XSync(x_.display(), False);
        x_.settle(program.window, 200);
    }

    void focus(const Program& program) { x_.focus(program.window, 100); }

    // Puts the text on the clipboard, served by an xclip of the program's own, and waits
    // until xclip owns it.
    bool serve_clipboard(Program& program, const std::string& file) {
        const Window before = XGetSelectionOwner(x_.display(), clipboard_);
        bench::end_process(program.clipboard_pid);
        program.clipboard_pid =
            bench::spawn({"/usr/bin/xclip", "-i", "-quiet", "-selection", "clipboard", file}, true);
        const Clock::time_point begin = Clock::now();
        while (ms_since(begin) < 10000) {
            const Window owner = XGetSelectionOwner(x_.display(), clipboard_);
            if (owner != None && owner != before) {
                return true;
            }
            usleep(10000);
        }
        std::printf("xclip did not take the clipboard\n");
        return false;
    }

    // Presses the keys together and releases them; answers the time from the press to the
    // first damage that shows the picture the window settles on (quiet for quiet_ms), or
    // nothing.
    std::optional<double> keys_to_settled(const Program& program, std::vector<KeySym> keys,
                                          double quiet_ms, double limit_ms) {
        const Clock::time_point begin = Clock::now();
        x_.press(keys);
        std::vector<std::pair<double, bench::Picture>> seen;
        Clock::time_point last = Clock::now();
        while (ms_since(begin) < limit_ms && (seen.empty() || ms_since(last) < quiet_ms)) {
            const double left =
                seen.empty() ? limit_ms - ms_since(begin) : quiet_ms - ms_since(last);
            const std::optional<Window> damaged = x_.next_damage(left);
            if (damaged && *damaged == program.window) {
                last = Clock::now();
                seen.emplace_back(ms_since(begin), display_of(program));
            }
        }
        if (seen.empty()) {
            return std::nullopt;
        }
        const bench::Picture settled = display_of(program);
        for (const auto& [ms, picture] : seen) {
            if (picture == settled) {
                return ms;
            }
        }
        return seen.back().first;
    }

    // A key: the press to the window's next damage.
    std::optional<double> key(const Program& program, KeySym key) {
        return x_.key(program.window, key, key_limit_ms, 30);
    }

    std::optional<double> ping(const Program& program) {
        return x_.ping(program.window, ping_limit_ms);
    }

    // The pointer on the display at x (client pixels from the display's left).
    void point_at(const Program& program, int x) {
        int root_x = 0, root_y = 0;
        Window child = None;
        XTranslateCoordinates(x_.display(), program.window, x_.root(), display_x + x,
                              display_y + display_height / 2, &root_x, &root_y, &child);
        XTestFakeMotionEvent(x_.display(), -1, root_x, root_y, CurrentTime);
        XFlush(x_.display());
    }
    void move_by(int dx) {
        Window r = None, c = None;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(x_.display(), x_.root(), &r, &c, &x, &y, &wx, &wy, &mask);
        XTestFakeMotionEvent(x_.display(), -1, x + dx, y, CurrentTime);
        XFlush(x_.display());
    }
    void button(unsigned number, bool down) {
        XTestFakeButtonEvent(x_.display(), number, down ? True : False, CurrentTime);
        XFlush(x_.display());
    }
    void clicks(unsigned number, int count) {
        for (int i = 0; i < count; ++i) {
            button(number, true);
            button(number, false);
            usleep(20000);
        }
    }
    void park_pointer() { x_.park_pointer(); }

    // The display's pixels.
    bench::Picture display_of(const Program& program) {
        return x_.picture_of(program.window, display_x, display_y, display_width, display_height);
    }

  private:
    bench::XSession x_;
    Atom clipboard_;
};

// A file of count digits: nines, then the tail.
std::string digits_file(const std::string& folder, std::size_t count) {
    const std::string path = folder + "/digits." + std::to_string(count);
    std::ofstream out(path, std::ios::binary);
    out << std::string(count - tail.size(), '9') << tail;
    return path;
}

struct Figures {
    std::vector<double> values;
    void add(std::optional<double> value) {
        if (value) {
            values.push_back(*value);
        }
    }
    double median() const { return bench::median(values); }
};

// One timing on the short display and on the long one: each round's medians and their ratio.
struct Compared {
    Figures on_short, on_long, ratio;
    // Adds one round's times (short, long); answers their medians.
    std::pair<double, double> add(const std::vector<double> (&ms)[2]) {
        const double s = bench::median(ms[0]), l = bench::median(ms[1]);
        on_short.add(s);
        on_long.add(l);
        if (s > 0 && l > 0) {
            ratio.add(l / s);
        }
        return {s, l};
    }
};

std::string number(double value, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    long rounds_read = 3, keys_read = 30, gesture_digits_read = 200000;
    const int i = bench::parse_counts(
        argc, argv,
        {{"rounds", 1, 10000, rounds_read},
         {"keys", 1, 100000, keys_read},
         {"gesture-digits", static_cast<long>(tail.size()), 100000000, gesture_digits_read}});
    if (i < 0 || i >= argc) {
        std::fprintf(stderr, "usage: gtk_long_display [--rounds=N] [--keys=N] [--gesture-digits=N] "
                             "PROGRAM [ARG...]\n");
        return 2;
    }
    const int rounds = static_cast<int>(rounds_read), keys = static_cast<int>(keys_read);
    const auto gesture_digits = static_cast<std::size_t>(gesture_digits_read);
    const std::vector<std::string> command(argv + i, argv + argc);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    char folder_template[] = "/tmp/gtk_long_display.XXXXXX";
    const std::string folder = mkdtemp(folder_template);
    const std::string short_file = digits_file(folder, tail.size());
    const std::size_t sizes[2] = {1000000, 10000000};
    const std::string long_files[2] = {digits_file(folder, sizes[0]),
                                       digits_file(folder, sizes[1])};
    const std::string drag_file = digits_file(folder, gesture_digits);
    std::printf("program: %s; %d rounds, %d digit keys per display and round in blocks of %d\n",
                command[0].c_str(), rounds, keys, keys_per_block);

    Bench bench(display);
    Figures paste[2], fresh_mb, pasted_mb[2], cleared_mb[2];
    Compared digit_keys[2], backspaces[2];
    int end_shown[2] = {0, 0}, end_checked[2] = {0, 0};
    const char* gestures[] = {"idle",           "triple click", "during the drag (worst)",
                              "after the drag", "double click", "drag-select",
                              "middle click"};
    constexpr int gesture_count = sizeof gestures / sizeof *gestures;
    Figures pings[gesture_count];
    int lost_pings = 0;
    for (int round = 0; round < rounds; ++round) {
        Program small, large;
        if (!bench.start(small, command) ||
            (bench.move(small, 0, 0), !bench.start(large, command))) {
            bench.stop(small);
            bench.stop(large);
            std::printf("round %d: left out\n", round);
            continue;
        }
        fresh_mb.add(private_mb(large.pid));
        bench.serve_clipboard(small, short_file);
        bench.focus(small);
        bench.keys_to_settled(small, {XK_Control_L, XK_v}, 300, paste_limit_ms);
        for (int size = 0; size < 2; ++size) {
            bench.serve_clipboard(large, long_files[size]);
            bench.focus(large);
            const std::optional<double> pasted =
                bench.keys_to_settled(large, {XK_Control_L, XK_v}, 500, paste_limit_ms);
            paste[size].add(pasted);
            pasted_mb[size].add(private_mb(large.pid));
            // Keys in blocks, alternately first; both displays grow by the same digits.
            std::vector<double> digit_ms[2], back_ms[2]; // short, long
            for (int done = 0; done < keys; done += keys_per_block) {
                const int block_end = std::min(keys, done + keys_per_block);
                for (int turn = 0; turn < 2; ++turn) {
                    const int to_long = (turn + done / keys_per_block) % 2;
                    const Program& side = to_long ? large : small;
                    const auto send = [&](KeySym key, std::vector<double>& times) {
                        if (const std::optional<double> ms = bench.key(side, key)) {
                            times.push_back(*ms);
                        }
                    };
                    bench.focus(side);
                    for (int k = done; k < block_end; ++k) {
                        send(static_cast<KeySym>(XK_1 + k % 9), digit_ms[to_long]);
                    }
                    // As many Backspaces: the display is the pasted one again.
                    for (int k = done; k < block_end; ++k) {
                        send(XK_BackSpace, back_ms[to_long]);
                    }
                }
            }
            const auto [s, l] = digit_keys[size].add(digit_ms);
            const auto [bs, bl] = backspaces[size].add(back_ms);
            ++end_checked[size];
            if (bench.display_of(large) == bench.display_of(small)) {
                ++end_shown[size];
            }
            bench.focus(large);
            bench.keys_to_settled(large, {XK_Escape}, 500, paste_limit_ms);
            usleep(300000); // the window gives freed memory back from an idle of low priority
            cleared_mb[size].add(private_mb(large.pid));
            std::printf("round %d, %zu digits: paste %s ms, key %s / %s ms, Backspace %s / %s ms, "
                        "memory fresh %.1f, pasted %.1f, after CE %.1f MB, end %s\n",
                        round, sizes[size], pasted ? number(*pasted, "%.0f").c_str() : "-",
                        number(l, "%.2f").c_str(), number(s, "%.2f").c_str(),
                        number(bl, "%.2f").c_str(), number(bs, "%.2f").c_str(),
                        fresh_mb.values.back(), pasted_mb[size].values.back(),
                        cleared_mb[size].values.back(),
                        end_shown[size] == end_checked[size] ? "in view" : "NOT in view");
            // The short display's keys again from its tail: it stays as long as the other's end.
            bench.serve_clipboard(small, short_file);
            bench.focus(small);
            bench.keys_to_settled(small, {XK_Escape}, 200, paste_limit_ms);
            bench.keys_to_settled(small, {XK_Control_L, XK_v}, 200, paste_limit_ms);
        }
        bench.stop(small);

        // Pointer gestures at 200,000 digits, each followed by a ping.
        bench.serve_clipboard(large, drag_file);
        bench.focus(large);
        bench.keys_to_settled(large, {XK_Control_L, XK_v}, 500, paste_limit_ms);
        std::optional<double> answered[gesture_count];
        answered[0] = bench.ping(large);
        bench.point_at(large, 100);
        bench.clicks(1, 3);
        answered[1] = bench.ping(large);
        bench.button(1, true);
        double worst = 0;
        for (int step = 0; step < 16; ++step) {
            bench.move_by(-3);
            // The move handled first: GTK answers a ping as it reads it, before it handles the
            // events read with it.
            usleep(10000);
            const std::optional<double> ms = bench.ping(large);
            worst = ms ? std::max(worst, *ms) : 1e9;
        }
        bench.button(1, false);
        answered[2] = worst < 1e9 ? std::optional<double>(worst) : std::nullopt;
        answered[3] = bench.ping(large);
        bench.point_at(large, 60);
        bench.clicks(1, 2);
        answered[4] = bench.ping(large);
        // A click apart from the double click takes the selection away: the press after it
        // starts a new one.
        usleep(600000);
        bench.point_at(large, 150);
        bench.clicks(1, 1);
        usleep(600000);
        bench.button(1, true);
        for (int step = 0; step < 16; ++step) {
            bench.move_by(-6);
        }
        bench.button(1, false);
        answered[5] = bench.ping(large);
        bench.clicks(2, 1);
        answered[6] = bench.ping(large);
        bench.park_pointer();
        std::printf("round %d, %zu digits: ping", round, gesture_digits);
        for (int g = 0; g < gesture_count; ++g) {
            pings[g].add(answered[g]);
            lost_pings += answered[g] ? 0 : 1;
            std::printf(" %s", answered[g] ? number(*answered[g], "%.1f").c_str() : "-");
        }
        std::printf(" ms\n");
        bench.stop(large);
    }

    std::printf("medians over %d rounds:\n", rounds);
    for (int size = 0; size < 2; ++size) {
        std::printf("%8zu digits: paste to screen %6.0f ms (target <= 1000); key to screen %.2f "
                    "ms against %.2f ms on a short display, ratio %.2f (target <= 2.0)\n",
                    sizes[size], paste[size].median(), digit_keys[size].on_long.median(),
                    digit_keys[size].on_short.median(), digit_keys[size].ratio.median());
        std::printf("%8zu digits: Backspace to screen %.2f ms against %.2f ms, ratio %.2f "
                    "(target <= 2.0)\n",
                    sizes[size], backspaces[size].on_long.median(),
                    backspaces[size].on_short.median(), backspaces[size].ratio.median());
        std::printf("%8zu digits: private memory fresh %.1f MB, pasted %.1f MB (+%.1f), after CE "
                    "%.1f MB (+%.1f; target +20); end in view %d of %d\n",
                    sizes[size], fresh_mb.median(), pasted_mb[size].median(),
                    pasted_mb[size].median() - fresh_mb.median(), cleared_mb[size].median(),
                    cleared_mb[size].median() - fresh_mb.median(), end_shown[size],
                    end_checked[size]);
    }
    std::printf("%8zu digits: ping round trip (target <= 100 ms):", gesture_digits);
    for (int g = 0; g < gesture_count; ++g) {
        std::printf("%s %s %.1f ms", g ? "," : "", gestures[g], pings[g].median());
    }
    std::printf("; pings unanswered within %.0f s: %d\n", ping_limit_ms / 1000, lost_pings);
    for (const std::string& file : {short_file, long_files[0], long_files[1], drag_file}) {
        std::remove(file.c_str());
    }
    rmdir(folder.c_str());
    XCloseDisplay(display);
    return 0;
}
