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
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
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

constexpr double start_limit_ms = 15000;
constexpr double paste_limit_ms = 60000;
constexpr double key_limit_ms = 5000;
constexpr double ping_limit_ms = 60000;
constexpr int keys_per_block = 10;
// The display's rectangle in the window at 96 pixels per inch, inside its frame.
constexpr int display_x = 10, display_y = 10, display_width = 196, display_height = 17;
// Its last digits: longer than the display is wide, so that both displays show only these.
const std::string tail = "1234567890123456789012345678901234567";

int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

struct Program {
    pid_t pid = -1;
    Window window = None;
    pid_t clipboard_pid = -1;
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
        wm_protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
        net_wm_ping_ = XInternAtom(display_, "_NET_WM_PING", False);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        park_pointer();
    }

    // Starts the program and waits for its first paint and for it to settle.
    bool start(Program& program, const std::vector<std::string>& command) {
        const Clock::time_point begin = Clock::now();
        program.pid = spawn(command);
        program.window = None;
        while (program.window == None) {
            const double now = ms_since(begin);
            int status = 0;
            if (now > start_limit_ms || waitpid(program.pid, &status, WNOHANG) == program.pid) {
                std::printf("the program painted nothing within %.0f s\n", start_limit_ms / 1000);
                return false;
            }
            const std::optional<Window> damaged = next_damage(start_limit_ms - now);
            if (damaged && pid_of(*damaged) == program.pid && !uniform(picture_of(*damaged))) {
                program.window = *damaged;
            }
        }
        settle(program.window, 300);
        return true;
    }

    void stop(Program& program) {
        for (pid_t* pid : {&program.clipboard_pid, &program.pid}) {
            if (*pid > 0) {
                kill(*pid, SIGTERM);
                int status = 0;
                waitpid(*pid, &status, 0);
                *pid = -1;
            }
        }
        program.window = None;
        drain();
    }

    void move(const Program& program, int x, int y) {
        XMoveWindow(display_, program.window, x, y);
        XSync(display_, False);
        settle(program.window, 200);
    }

    void focus(const Program& program) {
        XSetInputFocus(display_, program.window, RevertToParent, CurrentTime);
        XFlush(display_);
        settle(program.window, 100);
    }

    // Puts the text on the clipboard, served by an xclip of the program's own, and waits
    // until xclip owns it.
    bool serve_clipboard(Program& program, const std::string& file) {
        const Window before = XGetSelectionOwner(display_, clipboard_);
        if (program.clipboard_pid > 0) {
            kill(program.clipboard_pid, SIGTERM);
            waitpid(program.clipboard_pid, nullptr, 0);
        }
        program.clipboard_pid =
            spawn({"/usr/bin/xclip", "-i", "-quiet", "-selection", "clipboard", file}, true);
        const Clock::time_point begin = Clock::now();
        while (ms_since(begin) < 10000) {
            const Window owner = XGetSelectionOwner(display_, clipboard_);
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
        press(keys);
        std::vector<std::pair<double, std::vector<unsigned char>>> seen;
        Clock::time_point last = Clock::now();
        while (ms_since(begin) < limit_ms && (seen.empty() || ms_since(last) < quiet_ms)) {
            const double left =
                seen.empty() ? limit_ms - ms_since(begin) : quiet_ms - ms_since(last);
            const std::optional<Window> damaged = next_damage(left);
            if (damaged && *damaged == program.window) {
                last = Clock::now();
                seen.emplace_back(ms_since(begin), display_of(program));
            }
        }
        if (seen.empty()) {
            return std::nullopt;
        }
        const std::vector<unsigned char> settled = display_of(program);
        for (const auto& [ms, picture] : seen) {
            if (picture == settled) {
                return ms;
            }
        }
        return seen.back().first;
    }

    // A digit key: the press to the window's next damage.
    std::optional<double> key(const Program& program, KeySym digit) {
        const KeyCode code = XKeysymToKeycode(display_, digit);
        const Clock::time_point begin = Clock::now();
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XFlush(display_);
        std::optional<double> result;
        while (ms_since(begin) < key_limit_ms) {
            const std::optional<Window> damaged = next_damage(key_limit_ms - ms_since(begin));
            if (damaged && *damaged == program.window) {
                result = ms_since(begin);
                break;
            }
        }
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XFlush(display_);
        settle(program.window, 30);
        return result;
    }

    // A _NET_WM_PING round trip through the window's main loop, as a window manager sends it.
    std::optional<double> ping(const Program& program) {
        const long stamp = ++ping_stamp_;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = program.window;
        event.xclient.message_type = wm_protocols_;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(net_wm_ping_);
        event.xclient.data.l[1] = stamp;
        event.xclient.data.l[2] = static_cast<long>(program.window);
        const Clock::time_point begin = Clock::now();
        XSendEvent(display_, program.window, False, NoEventMask, &event);
        XFlush(display_);
        while (ms_since(begin) < ping_limit_ms) {
            if (!wait_events(ping_limit_ms - ms_since(begin))) {
                continue;
            }
            while (XPending(display_) > 0) {
                XEvent reply;
                XNextEvent(display_, &reply);
                if (reply.type == ClientMessage && reply.xclient.message_type == wm_protocols_ &&
                    static_cast<Atom>(reply.xclient.data.l[0]) == net_wm_ping_ &&
                    reply.xclient.data.l[1] == stamp) {
                    return ms_since(begin);
                }
                track(reply);
            }
        }
        return std::nullopt;
    }

    // The pointer on the display at x (client pixels from the display's left).
    void point_at(const Program& program, int x) {
        int root_x = 0, root_y = 0;
        Window child = None;
        XTranslateCoordinates(display_, program.window, root_, display_x + x,
                              display_y + display_height / 2, &root_x, &root_y, &child);
        XTestFakeMotionEvent(display_, -1, root_x, root_y, CurrentTime);
        XFlush(display_);
    }
    void move_by(int dx) {
        Window r = None, c = None;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(display_, root_, &r, &c, &x, &y, &wx, &wy, &mask);
        XTestFakeMotionEvent(display_, -1, x + dx, y, CurrentTime);
        XFlush(display_);
    }
    void button(unsigned number, bool down) {
        XTestFakeButtonEvent(display_, number, down ? True : False, CurrentTime);
        XFlush(display_);
    }
    void clicks(unsigned number, int count) {
        for (int i = 0; i < count; ++i) {
            button(number, true);
            button(number, false);
            usleep(20000);
        }
    }
    void park_pointer() {
        XTestFakeMotionEvent(display_, -1, DisplayWidth(display_, 0) - 1,
                             DisplayHeight(display_, 0) - 1, CurrentTime);
        XSync(display_, False);
    }

    // The display's pixels.
    std::vector<unsigned char> display_of(const Program& program) {
        return picture_of(program.window, display_x, display_y, display_width, display_height);
    }

  private:
    pid_t spawn(std::vector<std::string> command, bool quiet = false) {
        const pid_t pid = fork();
        if (pid == 0) {
            if (quiet) {
                std::freopen("/dev/null", "r", stdin);
                std::freopen("/dev/null", "w", stdout);
                std::freopen("/dev/null", "w", stderr);
            }
            std::vector<char*> args;
            for (std::string& arg : command) {
                args.push_back(arg.data());
            }
            args.push_back(nullptr);
            execv(args[0], args.data());
            std::perror(args[0]);
            _exit(127);
        }
        return pid;
    }

    void press(const std::vector<KeySym>& keys) {
        for (const KeySym key : keys) {
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
        }
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *key), False, CurrentTime);
        }
        XFlush(display_);
    }

    bool wait_events(double limit_ms) {
        if (XPending(display_) > 0) {
            return true;
        }
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        return poll(&fd, 1, std::max(1, static_cast<int>(limit_ms))) > 0 && XPending(display_) > 0;
    }

    // Follows the windows that come and go; answers the window of a damage, else None.
    Window track(const XEvent& event) {
        if (event.type == CreateNotify) {
            const Window window = event.xcreatewindow.window;
            damages_[window] = XDamageCreate(display_, window, XDamageReportNonEmpty);
        } else if (event.type == DestroyNotify) {
            damages_.erase(event.xdestroywindow.window);
        } else if (event.type == damage_event_ + XDamageNotify) {
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            XDamageSubtract(display_, notify.damage, None, None);
            return notify.drawable;
        }
        return None;
    }

    std::optional<Window> next_damage(double limit_ms) {
        const Clock::time_point begin = Clock::now();
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (const Window damaged = track(event); damaged != None) {
                    return damaged;
                }
            }
            const double left = limit_ms - ms_since(begin);
            if (left <= 0) {
                return std::nullopt;
            }
            wait_events(left);
        }
    }

    void settle(Window window, double quiet_ms) {
        const Clock::time_point begin = Clock::now();
        Clock::time_point last = begin;
        while (ms_since(begin) < 5000) {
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

    std::vector<unsigned char> picture_of(Window window, int x = 0, int y = 0, int width = 0,
                                          int height = 0) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window, &attributes) ||
            attributes.map_state != IsViewable) {
            return {};
        }
        width = width > 0 ? std::min(width, attributes.width - x) : attributes.width;
        height = height > 0 ? std::min(height, attributes.height - y) : attributes.height;
        XImage* image = XGetImage(display_, window, x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (image == nullptr) {
            return {};
        }
        std::vector<unsigned char> pixels;
        for (int row = 0; row < image->height; ++row) {
            for (int column = 0; column < image->width; ++column) {
                const unsigned long pixel = XGetPixel(image, column, row);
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
        return !pixels.empty();
    }

    Display* display_;
    Window root_;
    int damage_event_ = 0;
    Atom net_wm_pid_ = None, wm_protocols_ = None, net_wm_ping_ = None, clipboard_ = None;
    long ping_stamp_ = 0;
    std::map<Window, Damage> damages_;
};

double private_mb(pid_t pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    double kb = 0;
    while (std::getline(rollup, line)) {
        if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0) {
            kb += std::strtod(line.c_str() + line.find(':') + 1, nullptr);
        }
    }
    return kb / 1024;
}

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
    double median() const { return bench::summarize(values).median; }
};

std::string number(double value, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 3, keys = 30;
    std::size_t gesture_digits = 200000;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            rounds = std::max(1, std::atoi(argv[i] + 9));
        } else if (std::strncmp(argv[i], "--gesture-digits=", 17) == 0) {
            gesture_digits = std::max<std::size_t>(
                tail.size(), static_cast<std::size_t>(std::atoll(argv[i] + 17)));
        } else if (std::strncmp(argv[i], "--keys=", 7) == 0) {
            keys = std::max(1, std::atoi(argv[i] + 7));
        }
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: gtk_long_display [--rounds=N] [--keys=N] [--gesture-digits=N] "
                             "PROGRAM [ARG...]\n");
        return 2;
    }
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
    Figures paste[2], key_short[2], key_long[2], key_ratio[2], back_short[2], back_long[2],
        back_ratio[2], fresh_mb, pasted_mb[2], cleared_mb[2];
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
            std::vector<double> short_ms, long_ms, short_back_ms, long_back_ms;
            for (int done = 0; done < keys; done += keys_per_block) {
                for (int turn = 0; turn < 2; ++turn) {
                    const bool to_long = (turn + done / keys_per_block) % 2 == 1;
                    const Program& side = to_long ? large : small;
                    bench.focus(side);
                    for (int k = done; k < std::min(keys, done + keys_per_block); ++k) {
                        const auto ms = bench.key(side, static_cast<KeySym>(XK_1 + k % 9));
                        if (ms) {
                            (to_long ? long_ms : short_ms).push_back(*ms);
                        }
                    }
                    // As many Backspaces: the display is the pasted one again.
                    for (int k = done; k < std::min(keys, done + keys_per_block); ++k) {
                        const auto ms = bench.key(side, XK_BackSpace);
                        if (ms) {
                            (to_long ? long_back_ms : short_back_ms).push_back(*ms);
                        }
                    }
                }
            }
            const double s = bench::summarize(short_ms).median;
            const double l = bench::summarize(long_ms).median;
            key_short[size].add(s);
            key_long[size].add(l);
            if (s > 0 && l > 0) {
                key_ratio[size].add(l / s);
            }
            const double bs = bench::summarize(short_back_ms).median;
            const double bl = bench::summarize(long_back_ms).median;
            back_short[size].add(bs);
            back_long[size].add(bl);
            if (bs > 0 && bl > 0) {
                back_ratio[size].add(bl / bs);
            }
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
                    sizes[size], paste[size].median(), key_long[size].median(),
                    key_short[size].median(), key_ratio[size].median());
        std::printf("%8zu digits: Backspace to screen %.2f ms against %.2f ms, ratio %.2f "
                    "(target <= 2.0)\n",
                    sizes[size], back_long[size].median(), back_short[size].median(),
                    back_ratio[size].median());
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
