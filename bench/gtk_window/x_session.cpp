/*
 * Starts programs on an X display, sends them keys through XTest, times their drawing through the
 * DAMAGE extension and reads their private memory from /proc. The session's event loops pass what
 * they read to track(), which puts a damage object on each new child of the root window and names
 * the window that a damage event is about. next_damage() waits on top of that, and start(),
 * settle(), drain() and key() are built on it. Damage is consumed as it is read, so a window must
 * be settled before a timing begins, or older drawing is taken for the answer.
 */
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "paired.h"

namespace bench {

namespace {

// Xlib's default handler ends the process on a protocol error. A window can vanish between its
// event and the next request about it, so errors are dropped here and the callers go by return
// values.
int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Compares each pixel, three bytes long, with the first one through i % 3. With the bytes 255 255
// 255, 255 255 0, byte 5 is held against byte 2 and differs, so the picture counts as painted. An
// empty picture or a single pixel does not.
bool painted(const Picture& picture) {
    for (std::size_t i = 3; i < picture.size(); ++i) {
        if (picture[i] != picture[i % 3]) {
            return true;
        }
    }
    return false;
}

// Returns the child's pid, or -1 when fork fails. A failed exec shows up as exit status 127. execv
// does not search PATH, so command[0] has to be a path.
pid_t spawn(std::vector<std::string> command, bool quiet) {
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
        // _exit skips the exit handlers and the stdio buffers copied from the parent, whose
        // pending output would otherwise be written twice.
        _exit(127);
    }
    if (pid < 0) {
        std::perror("fork");
    }
    return pid;
}

// Asks with SIGTERM, polls for 5 s, then kills and reaps. The pid becomes -1, so a second call
// does nothing.
void end_process(pid_t& pid) {
    // kill() takes 0 and -1 as whole groups of processes, so an unset pid must not reach it.
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    const Clock::time_point begin = Clock::now();
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (ms_since(begin) > 5000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(1000);
    }
    pid = -1;
}

// Its clean part, pages of files that no other process maps, grows and shrinks with what else
// runs on the machine (libstdc++ is private to the program whenever no other C++ program runs);
// its dirty part, the pages that it wrote, does not.
double private_mb(pid_t pid, bool dirty_only) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    double kb = 0;
    bool found = false;
    while (std::getline(rollup, line)) {
        // The fields are in kB and matched at the line's start: 2048 clean and 1024 dirty give 3
        // MB, or 1 MB with dirty_only.
        if ((!dirty_only && line.rfind("Private_Clean:", 0) == 0) ||
            line.rfind("Private_Dirty:", 0) == 0) {
            kb += std::strtod(line.c_str() + line.find(':') + 1, nullptr);
            found = true;
        }
    }
    // -1 tells a process whose figures could not be read from one that has no private memory.
    return found ? kb / 1024 : -1;
}

double median(std::vector<double> values) {
    return summarize(std::move(values)).median;
}

// Reads the leading --name=N options and returns the index of the first other argument, or -1 for
// an unknown name or a bad count. For "--pairs=5 prog" it returns 2. Values go straight into the
// caller's variables, so those before a bad option are already changed.
int parse_counts(int argc, char** argv, std::initializer_list<CountOption> options) {
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        const std::string arg = argv[i];
        bool known = false;
        for (const CountOption& option : options) {
            const std::string prefix = std::string("--") + option.name + "=";
            if (arg.rfind(prefix, 0) != 0) {
                continue;
            }
            char* end = nullptr;
            const long value = std::strtol(arg.c_str() + prefix.size(), &end, 10);
            // Refuses an empty number ("--pairs="), trailing characters ("5x") and values out of
            // range.
            if (end == arg.c_str() + prefix.size() || *end != '\0' || value < option.low ||
                value > option.high) {
                return -1;
            }
            option.value = value;
            known = true;
        }
        if (!known) {
            return -1;
        }
    }
    return i;
}

XSession::XSession(Display* display, double settle_limit_ms)
    : display_(display), root_(DefaultRootWindow(display)), settle_limit_ms_(settle_limit_ms) {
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
    // Reports windows created and destroyed directly under the root from now on; track() depends
    // on it.
    XSelectInput(display_, root_, SubstructureNotifyMask);
    net_wm_pid_ = XInternAtom(display_, "_NET_WM_PID", False);
    wm_protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    net_wm_ping_ = XInternAtom(display_, "_NET_WM_PING", False);
    park_pointer();
}

// On success the result has a window. If the program exits first, ended and status are set; if the
// time runs out, it is stopped and window stays None. The clock starts before the fork.
Started XSession::start(std::vector<std::string> command, double limit_ms, double quiet_ms) {
    const Clock::time_point begin = Clock::now();
    Started result;
    result.pid = spawn(std::move(command));
    if (result.pid < 0) {
        return result;
    }
    while (result.window == None) {
        const double now = ms_since(begin);
        if (now > limit_ms) {
            end_process(result.pid);
            drain();
            return result;
        }
        if (waitpid(result.pid, &result.status, WNOHANG) == result.pid) {
            result.ended = true;
            // waitpid has already reaped it, and the number may be reused, so it must not be
            // signalled later.
            result.pid = -1;
            return result;
        }
        const std::optional<Window> damaged = next_damage(limit_ms - now);
        // Other programs draw on the display too. A window without a pid property gives -1 and is
        // passed over as well.
        if (!damaged || pid_of(*damaged) != result.pid) {
            continue;
        }
        Picture picture = picture_of(*damaged);
        if (painted(picture)) {
            result.first_paint_ms = ms_since(begin);
            result.window = *damaged;
            result.first_picture = std::move(picture);
        }
    }
    settle(result.window, quiet_ms);
    return result;
}

// Handles queued events before looking at the clock, so a limit of 0 still takes in what has
// arrived. Events other than damage are passed to track() for their effect and waiting goes on.
std::optional<Window> XSession::next_damage(double limit_ms) {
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

// Each damage to this window restarts the quiet time; damage to others does not. With quiet_ms 300
// and drawing at 100 and 250 ms, it returns at about 550 ms. A window that keeps drawing is left
// at settle_limit_ms_.
void XSession::settle(Window window, double quiet_ms) {
    const Clock::time_point begin = Clock::now();
    Clock::time_point last = begin;
    while (ms_since(begin) < settle_limit_ms_) {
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

void XSession::drain() {
    // The round trip brings in the events of all requests sent so far, so that the loop can
    // discard them.
    XSync(display_, False);
    while (next_damage(0)) {
    }
}

void XSession::focus(Window window, double quiet_ms) {
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XFlush(display_);
    // The repaint that a change of focus causes must be over before a key is timed.
    settle(window, quiet_ms);
}

std::optional<double> XSession::key(Window window, KeySym key, double limit_ms, double quiet_ms,
                                    Picture* shown) {
    const KeyCode code = XKeysymToKeycode(display_, key);
    const Clock::time_point begin = Clock::now();
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XFlush(display_);
    std::optional<double> result;
    while (ms_since(begin) < limit_ms) {
        const std::optional<Window> damaged = next_damage(limit_ms - ms_since(begin));
        if (damaged && *damaged == window) {
            // Taken before the picture is fetched, so that the copy does not count in the key's
            // time.
            result = ms_since(begin);
            if (shown != nullptr) {
                *shown = picture_of(window);
            }
            break;
        }
    }
    // Released after a timeout too; a key left down would repeat into the following measurements.
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
    settle(window, quiet_ms);
    return result;
}

// Presses in the given order and releases in reverse, so a modifier listed first is held around
// the rest: Control down, v down, v up, Control up. It does not wait for the effect.
void XSession::press(const std::vector<KeySym>& keys) {
    for (const KeySym key : keys) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
    }
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *key), False, CurrentTime);
    }
    XFlush(display_);
}

void XSession::park_pointer() {
    XTestFakeMotionEvent(display_, -1, DisplayWidth(display_, 0) - 1,
                         DisplayHeight(display_, 0) - 1, CurrentTime);
    XSync(display_, False);
}

// The client answers by sending the message back to the root window, where the constructor's event
// selection receives it. Returns nothing when no answer comes in time.
std::optional<double> XSession::ping(Window window, double limit_ms) {
    // A new number for each ping keeps a late answer to an earlier one from being taken for this
    // one.
    const long stamp = ++ping_stamp_;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = wm_protocols_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(net_wm_ping_);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    const Clock::time_point begin = Clock::now();
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
    while (ms_since(begin) < limit_ms) {
        if (!wait_events(limit_ms - ms_since(begin))) {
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
            // New windows must still be watched and damage re-armed, but the damaged window's name
            // is dropped here: drawing during a ping is not reported afterwards.
            track(reply);
        }
    }
    return std::nullopt;
}

pid_t XSession::pid_of(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = -1;
    if (XGetWindowProperty(display_, window, net_wm_pid_, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (type == XA_CARDINAL && format == 32 && count == 1) {
            // Xlib hands out 32-bit property items as longs, which have 8 bytes on 64-bit Linux,
            // hence the cast.
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        }
        XFree(data);
    }
    return pid;
}

// Returns the pixels row by row, three bytes each, or an empty picture if the window is not
// viewable or cannot be read. A width or height of 0 or less means the window's own.
Picture XSession::picture_of(Window window, int x, int y, int width, int height) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes) ||
        attributes.map_state != IsViewable) {
        return {};
    }
    // Cut to the window, as XGetImage fails on a part outside it: x 10 and width 196 in a window
    // 200 wide give 190.
    width = width > 0 ? std::min(width, attributes.width - x) : attributes.width;
    height = height > 0 ? std::min(height, attributes.height - y) : attributes.height;
    XImage* image = XGetImage(display_, window, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {};
    }
    Picture pixels;
    for (int row = 0; row < image->height; ++row) {
        for (int column = 0; column < image->width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            for (int byte = 0; byte < 3; ++byte) {
                // Lowest byte first: 0x112233 becomes 0x33, 0x22, 0x11. Bits above the 24th are
                // left out.
                pixels.push_back(static_cast<unsigned char>(pixel >> (8 * byte)));
            }
        }
    }
    XDestroyImage(image);
    return pixels;
}

bool XSession::overlap(Window a, Window b) {
    const XRectangle rect_a = rectangle(a), rect_b = rectangle(b);
    // Strict comparisons, so windows that merely touch do not overlap: one from 0, 218 wide, and
    // one at 218 are apart.
    return rect_a.x < rect_b.x + rect_b.width && rect_b.x < rect_a.x + rect_a.width &&
           rect_a.y < rect_b.y + rect_b.height && rect_b.y < rect_a.y + rect_a.height;
}

bool XSession::wait_events(double limit_ms) {
    // Events that Xlib has already read from the socket would not wake poll().
    if (XPending(display_) > 0) {
        return true;
    }
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    // At least 1 ms, since 0.4 cut to 0 would make the callers spin. Readable data may be less
    // than a whole event, so XPending has the last word.
    return poll(&fd, 1, std::max(1, static_cast<int>(limit_ms))) > 0 && XPending(display_) > 0;
}

Window XSession::track(const XEvent& event) {
    if (event.type == CreateNotify) {
        // Watched from its creation, before it can draw.
        const Window window = event.xcreatewindow.window;
        // This level sends one event when the damage goes from empty to non-empty, then stays
        // silent until it is subtracted.
        damages_[window] = XDamageCreate(display_, window, XDamageReportNonEmpty);
    } else if (event.type == DestroyNotify) {
        damages_.erase(event.xdestroywindow.window);
    } else if (event.type == damage_event_ + XDamageNotify) {
        const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
        // Empties the whole region; without this the window would report no further drawing.
        XDamageSubtract(display_, notify.damage, None, None);
        return notify.drawable;
    }
    return None;
}

XRectangle XSession::rectangle(Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    int x = 0, y = 0;
    Window child = None;
    // The attributes' own x and y are relative to the parent, which may be a window manager's
    // frame, so the origin is translated to the root.
    XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child);
    return {static_cast<short>(x), static_cast<short>(y),
            static_cast<unsigned short>(attributes.width),
            static_cast<unsigned short>(attributes.height)};
}

} // namespace bench
