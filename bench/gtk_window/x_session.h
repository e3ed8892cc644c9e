// What the native-window benchmarks share. An X session: one connection to the display, with
// DAMAGE and XTEST (the program exits with a message when either is missing), that follows the
// windows as they come and go and reports their damage; it starts a program and waits for its
// window's first paint, waits for a window to settle, sends keys through XTest, reads a window's
// pixels and times a _NET_WM_PING round trip. Errors about windows that vanish between an event
// and a request are ignored. Beside it: programs started and ended by their id, the private
// memory of a process, a median and the benchmarks' --NAME=N options.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <sys/types.h>

#include <chrono>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start);

// A window's pixels, three bytes each; empty when it is not on the screen.
using Picture = std::vector<unsigned char>;

// Whether a picture shows something: not empty, and of more than one colour.
bool painted(const Picture& picture);

// Forks and executes the command (a path, then its arguments); quiet sends its standard streams
// to /dev/null. Answers its id, or -1 after a message when it cannot fork.
pid_t spawn(std::vector<std::string> command, bool quiet = false);

// Sends SIGTERM, then SIGKILL after 5 s, and reaps the process; the id becomes -1. Nothing for
// an id of -1.
void end_process(pid_t& pid);

// Private memory of a process in MB (Private_Clean plus Private_Dirty of smaps_rollup, or
// Private_Dirty alone), or a negative figure when it cannot be read.
double private_mb(pid_t pid, bool dirty_only = false);

double median(std::vector<double> values);

// Reads the leading --NAME=N options, each a whole number in [low, high]. Answers the index of
// the first argument that does not start with "--", or -1 on any other option or a bad value.
struct CountOption {
    const char* name;
    long low, high;
    long& value;
};
int parse_counts(int argc, char** argv, std::initializer_list<CountOption> options);

// A program started on the display: its window is None when it painted nothing in time (then it
// has been ended, and ended tells whether it ended by itself, with its status).
struct Started {
    pid_t pid = -1;
    Window window = None;
    double first_paint_ms = 0; // from the fork
    Picture first_picture;
    bool ended = false;
    int status = 0;
};

class XSession {
  public:
    // settle_limit_ms bounds every wait for a window to settle.
    XSession(Display* display, double settle_limit_ms);

    Display* display() const { return display_; }
    Window root() const { return root_; }

    // Starts the command and waits up to limit_ms for the first damage after which a window of
    // its own (_NET_WM_PID) shows something, then for that window to be quiet for quiet_ms.
    Started start(std::vector<std::string> command, double limit_ms, double quiet_ms);

    // Waits up to the limit for the next damage to any window, and clears it.
    std::optional<Window> next_damage(double limit_ms);
    // Waits until the window has drawn nothing for quiet_ms.
    void settle(Window window, double quiet_ms);
    // Reads and clears all damage reported so far.
    void drain();

    // Gives the window the keyboard focus and waits for the redraw that follows.
    void focus(Window window, double quiet_ms);
    // Presses the key, waits up to limit_ms for the window's next damage (its pixels then go to
    // shown, where given), releases the key and lets the window settle for quiet_ms. Answers the
    // time from the press to that damage, or nothing.
    std::optional<double> key(Window window, KeySym key, double limit_ms, double quiet_ms,
                              Picture* shown = nullptr);
    // Presses the keys together, then releases them.
    void press(const std::vector<KeySym>& keys);
    // The pointer in the screen's corner, away from the windows: no hover looks.
    void park_pointer();

    // A _NET_WM_PING round trip through the window's main loop, as a window manager sends it.
    std::optional<double> ping(Window window, double limit_ms);

    pid_t pid_of(Window window);
    // The pixels of the window's rectangle at (x, y) of that size (0: to the window's edge).
    Picture picture_of(Window window, int x = 0, int y = 0, int width = 0, int height = 0);
    // Whether the two windows' rectangles on the screen overlap.
    bool overlap(Window a, Window b);

  private:
    bool wait_events(double limit_ms);
    // Follows the windows that come and go; answers the window of a damage, else None.
    Window track(const XEvent& event);
    XRectangle rectangle(Window window);

    Display* display_;
    Window root_;
    double settle_limit_ms_;
    int damage_event_ = 0;
    Atom net_wm_pid_ = None, wm_protocols_ = None, net_wm_ping_ = None;
    long ping_stamp_ = 0;
    std::map<Window, Damage> damages_;
};

} // namespace bench
