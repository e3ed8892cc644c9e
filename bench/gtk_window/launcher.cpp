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
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "paired.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A start that has painted nothing by then has failed; a key that shows nothing by then is lost.
constexpr double start_limit_ms = 15000;
constexpr double key_limit_ms = 2000;
// A window has settled when it has drawn nothing for this long.
constexpr double settle_ms = 300;
constexpr double key_settle_ms = 30;
constexpr int keys_per_block = 10;

// Windows that vanish between an event and our request about them are no error here.
int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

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
    explicit Bench(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
        int error_base = 0;
        if (!XDamageQueryExtension(display_, &damage_event_, &error_base)) {
            std::fprintf(stderr, "the X server has no DAMAGE extension\n");
            std::exit(1);
        }
        int event_base = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) {
            std::fprintf(stderr, "the X server has no XTEST extension\n");
            std::exit(1);
        }
        XSetErrorHandler(ignore_errors);
        XSelectInput(display_, root_, SubstructureNotifyMask);
        net_wm_pid_ = XInternAtom(display_, "_NET_WM_PID", False);
        // The pointer stays in the screen's corner, away from both windows: no hover looks.
        XWarpPointer(display_, None, root_, 0, 0, 0, 0, DisplayWidth(display_, 0) - 1,
                     DisplayHeight(display_, 0) - 1);
        XSync(display_, False);
    }

    // Starts the program and waits for its first paint and then for it to settle.
    std::optional<Start> start(Program& program) {
        const Clock::time_point begin = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            std::vector<char*> args;
            for (std::string& arg : program.command) {
                args.push_back(arg.data());
            }
            args.push_back(nullptr);
            execv(args[0], args.data());
            std::perror(args[0]);
            _exit(127);
        }
        if (pid < 0) {
            std::perror("fork");
            return std::nullopt;
        }
        program.pid = pid;
        program.window = None;
        Start result;
        std::vector<unsigned char> first_picture;
        while (program.window == None) {
            const double now = ms_since(begin);
            if (now > start_limit_ms) {
                std::printf("%s painted nothing within %.0f s\n", program.label,
                            start_limit_ms / 1000);
                stop(program);
                return std::nullopt;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                std::printf("%s ended (status %d) before painting its window\n", program.label,
                            status);
                program.pid = -1;
                return std::nullopt;
            }
            const std::optional<Window> damaged = next_damage(start_limit_ms - now);
            if (!damaged || pid_of(*damaged) != pid) {
                continue;
            }
            std::vector<unsigned char> picture = picture_of(*damaged);
            if (!picture.empty() && !uniform(picture)) {
                result.first_paint_ms = ms_since(begin);
                program.window = *damaged;
                first_picture = std::move(picture);
            }
        }
        settle(program.window, settle_ms);
        result.settled_as_first_drawn = picture_of(program.window) == first_picture;
        return result;
    }

    // Gives the window the keyboard focus and waits for the redraw that follows.
    void focus(const Program& program) {
        XSetInputFocus(display_, program.window, RevertToParent, CurrentTime);
        XFlush(display_);
        settle(program.window, settle_ms / 3);
    }

    // Presses and releases a digit: the time from the press to the window's next damage, and
    // whether that damage showed the key's whole change (the picture then is the one that the
    // window settles on, and differs from the one before).
    Key key(const Program& program, KeySym digit) {
        const KeyCode code = XKeysymToKeycode(display_, digit);
        const std::vector<unsigned char> before = picture_of(program.window);
        const Clock::time_point begin = Clock::now();
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XFlush(display_);
        Key result;
        std::vector<unsigned char> shown;
        for (;;) {
            const double now = ms_since(begin);
            if (now > key_limit_ms) {
                break;
            }
            const std::optional<Window> damaged = next_damage(key_limit_ms - now);
            if (damaged && *damaged == program.window) {
                result.ms = ms_since(begin);
                shown = picture_of(program.window);
                break;
            }
        }
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XFlush(display_);
        settle(program.window, key_settle_ms);
        result.whole = result.ms && shown != before && shown == picture_of(program.window);
        return result;
    }

    void stop(Program& program) {
        if (program.pid <= 0) {
            return;
        }
        kill(program.pid, SIGTERM);
        const Clock::time_point begin = Clock::now();
        int status = 0;
        while (waitpid(program.pid, &status, WNOHANG) == 0) {
            if (ms_since(begin) > 5000) {
                kill(program.pid, SIGKILL);
                waitpid(program.pid, &status, 0);
                break;
            }
            usleep(1000);
        }
        program.pid = -1;
        program.window = None;
        drain();
    }

    // Whether the two windows' rectangles on the screen overlap (then one would hide the
    // other's drawing).
    bool overlap(Window a, Window b) {
        const auto rect_a = rectangle(a), rect_b = rectangle(b);
        return rect_a.x < rect_b.x + rect_b.width && rect_b.x < rect_a.x + rect_a.width &&
               rect_a.y < rect_b.y + rect_b.height && rect_b.y < rect_a.y + rect_a.height;
    }

  private:
    // Waits up to the limit for the next damage to any window, and clears it; other events are
    // used to follow the windows that come and go.
    std::optional<Window> next_damage(double limit_ms) {
        const Clock::time_point begin = Clock::now();
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == CreateNotify) {
                    // Watched from its creation, before it can draw.
                    const Window window = event.xcreatewindow.window;
                    damages_[window] = XDamageCreate(display_, window, XDamageReportNonEmpty);
                } else if (event.type == DestroyNotify) {
                    damages_.erase(event.xdestroywindow.window);
                } else if (event.type == damage_event_ + XDamageNotify) {
                    const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
                    XDamageSubtract(display_, notify.damage, None, None);
                    return notify.drawable;
                }
            }
            const double left = limit_ms - ms_since(begin);
            if (left <= 0) {
                return std::nullopt;
            }
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            poll(&fd, 1, std::max(1, static_cast<int>(left)));
        }
    }

    // Waits until the window has drawn nothing for the given time (at most 3 s).
    void settle(Window window, double quiet_ms) {
        const Clock::time_point begin = Clock::now();
        Clock::time_point last = begin;
        while (ms_since(begin) < 3000) {
            const double left = quiet_ms - ms_since(last);
            if (left <= 0) {
                return;
            }
            const std::optional<Window> damaged = next_damage(left);
            if (damaged && *damaged == window) {
                last = Clock::now();
            }
        }
    }

    void drain() {
        XSync(display_, False);
        while (next_damage(0)) {
        }
    }

    pid_t pid_of(Window window) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t pid = -1;
        if (XGetWindowProperty(display_, window, net_wm_pid_, 0, 1, False, XA_CARDINAL, &type,
                               &format, &count, &after, &data) == Success &&
            data != nullptr) {
            if (type == XA_CARDINAL && format == 32 && count == 1) {
                pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
            }
            XFree(data);
        }
        return pid;
    }

    // The window's pixels, or nothing when it is not on the screen.
    std::vector<unsigned char> picture_of(Window window) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window, &attributes) ||
            attributes.map_state != IsViewable) {
            return {};
        }
        XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr) {
            return {};
        }
        std::vector<unsigned char> pixels;
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                for (int byte = 0; byte < 3; ++byte) {
                    pixels.push_back(static_cast<unsigned char>(pixel >> (8 * byte)));
                }
            }
        }
        XDestroyImage(image);
        return pixels;
    }

    static bool uniform(const std::vector<unsigned char>& pixels) {
        for (std::size_t i = 3; i < pixels.size(); ++i) {
            if (pixels[i] != pixels[i % 3]) {
                return false;
            }
        }
        return true;
    }

    XRectangle rectangle(Window window) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window, &attributes);
        int x = 0, y = 0;
        Window child = None;
        XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child);
        return {static_cast<short>(x), static_cast<short>(y),
                static_cast<unsigned short>(attributes.width),
                static_cast<unsigned short>(attributes.height)};
    }

    Display* display_;
    Window root_;
    int damage_event_ = 0;
    Atom net_wm_pid_ = None;
    std::map<Window, Damage> damages_;
};

// Private memory of a process in MB, or a negative figure when it cannot be read. Its clean
// part, pages of files that no other process maps, grows and shrinks with what else runs on
// the machine (libstdc++ is private to the program whenever no other C++ program runs); its
// dirty part, the pages that it wrote, does not.
double private_mb(pid_t pid, bool dirty_only = false) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    double kb = 0;
    bool found = false;
    while (std::getline(rollup, line)) {
        if ((!dirty_only && line.rfind("Private_Clean:", 0) == 0) ||
            line.rfind("Private_Dirty:", 0) == 0) {
            kb += std::strtod(line.c_str() + line.find(':') + 1, nullptr);
            found = true;
        }
    }
    return found ? kb / 1024 : -1;
}

double median(std::vector<double> values) {
    return bench::summarize(std::move(values)).median;
}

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
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        const std::string arg = argv[i];
        char* end = nullptr;
        if (arg.rfind("--pairs=", 0) == 0) {
            options.pairs = static_cast<int>(std::strtol(arg.c_str() + 8, &end, 10));
            if (*end != '\0' || options.pairs < 1 || options.pairs > 10000) {
                return false;
            }
        } else if (arg.rfind("--keys=", 0) == 0) {
            options.keys = static_cast<int>(std::strtol(arg.c_str() + 7, &end, 10));
            if (*end != '\0' || options.keys < 1 || options.keys > 100000) {
                return false;
            }
        } else {
            return false;
        }
    }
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
        if (ok && bench.overlap(sides[0].window, sides[1].window)) {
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
