// Long displays in the real window: the display's EDIT is given a long text as a paste gives
// it (WM_SETTEXT), then a digit and a backspace are typed (WM_CHAR posted to the window,
// through the application's own message handling) and timed until the window has handled
// and painted them; then, all of it selected, a drag from inside the selection (a press on the
// EDIT, 16 moves of 3 pixels with the button held, the release, posted to the EDIT) is timed
// until handled and painted, and the process's private memory (PrivateUsage) read after the
// paste. Then "+" on a million characters that are no number is timed from the
// key to the error box's text being painted. Medians of REPEATS, per key and per character.
//
// Two kinds of display. One of the letter "a" shows the window's own cost. One of the digit
// "1" adds the EDIT's own layout of a run of digits, which Wine does in time quadratic in the
// run's length on every change and every paint; it is run up to DIGITS characters only.
//   long_display_window [REPEATS [DIGITS]]        defaults: 3, 100000
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "U_principal.h"
#include "forms/win32/application.h"
#include "forms/win32/dll_search.h"
#include "rtl/x87.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr UINT mark_message = WM_APP + 7;
constexpr UINT painted_message = WM_APP + 8;

// The paint of a box's text is seen as it is taken from the queue; a message posted then is
// handled after it, inside the box's loop.
struct BoxWatch {
    HWND helper = nullptr;
    HWND box = nullptr;
    bool painting = false;
    bool shown = false;
    Clock::time_point shown_at;
};
BoxWatch watch;

LRESULT CALLBACK get_message_hook(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION && wparam == PM_REMOVE) {
        const auto* message = reinterpret_cast<const MSG*>(lparam);
        if (message->message == WM_PAINT && !watch.painting && message->hwnd &&
            GetDlgCtrlID(message->hwnd) == 0xFFFF) {
            watch.painting = true;
            watch.box = GetParent(message->hwnd);
            PostMessageW(watch.helper, painted_message, 0, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// A message-only window that marks a point in the thread's queue and closes a watched box.
struct Mark {
    HWND handle = nullptr;
    unsigned posted = 0;
    unsigned received = 0;

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == mark_message) {
            auto* self = reinterpret_cast<Mark*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            self->received = static_cast<unsigned>(wparam);
            return 0;
        }
        if (message == painted_message) {
            watch.shown = true;
            watch.shown_at = Clock::now();
            PostMessageW(watch.box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    Mark() {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = &procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"LongDisplayMark";
        RegisterClassExW(&window_class);
        handle = CreateWindowExW(0, L"LongDisplayMark", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    void post() { PostMessageW(handle, mark_message, ++posted, 0); }
    bool reached() const { return received == posted; }
};

// Runs the application's message handling until done() holds and nothing, paint included,
// is left in the queue.
template <class Done> void pump(forms::win32::Application& application, Done done) {
    for (;;) {
        MSG message{};
        bool any = false;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            any = true;
            if (message.message != WM_QUIT) {
                application.process(message);
            }
        }
        if (!any && done()) {
            return;
        }
        if (!any) {
            MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
    }
}

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Bench {
    forms::win32::Application& application;
    HWND form;
    HWND edit;
    Mark mark;

    // Milliseconds from posting the key to the window having handled and painted it.
    double key(char16_t character) {
        const auto start = Clock::now();
        PostMessageW(form, WM_CHAR, character, 1);
        mark.post();
        pump(application, [&] { return mark.reached(); });
        return milliseconds(Clock::now() - start);
    }

    // Puts the text into the EDIT as a paste does; milliseconds until painted.
    double paste(std::size_t length, wchar_t character) {
        const std::wstring text(length, character);
        const auto start = Clock::now();
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        mark.post();
        pump(application, [&] { return mark.reached(); });
        return milliseconds(Clock::now() - start);
    }

    // Milliseconds from a press inside the whole text selected, 16 moves with the button held
    // and the release to the window having handled and painted them.
    double drag() {
        SendMessageW(edit, EM_SETSEL, 0, -1);
        mark.post();
        pump(application, [&] { return mark.reached(); });
        const auto start = Clock::now();
        int x = 100;
        const int y = 8;
        PostMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        for (int step = 0; step < 16; ++step) {
            x -= 3;
            PostMessageW(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
        }
        PostMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        mark.post();
        pump(application, [&] { return mark.reached(); });
        return milliseconds(Clock::now() - start);
    }

    // Wine leaves PrivateUsage at 0 and counts the process's private memory as PagefileUsage
    // (Windows gives both the same figure).
    static double private_mb() {
        PROCESS_MEMORY_COUNTERS_EX counters{};
        counters.cb = sizeof counters;
        GetProcessMemoryInfo(GetCurrentProcess(),
                             reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof counters);
        const SIZE_T bytes = std::max(counters.PrivateUsage, counters.PagefileUsage);
        return static_cast<double>(bytes) / (1024 * 1024);
    }

    std::size_t length() const {
        return static_cast<std::size_t>(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0));
    }

    bool keys(const char* title, wchar_t character, const std::vector<std::size_t>& lengths,
              int repeats) {
        std::printf("%s\n%10s %10s %10s %10s %14s %14s %10s %10s\n", title, "length", "paste ms",
                    "digit ms", "back ms", "digit ns/char", "back ns/char", "drag ms",
                    "private MB");
        for (const std::size_t length : lengths) {
            const double pasted = paste(length, character);
            const double memory = private_mb();
            std::vector<double> digits, backs;
            for (int i = 0; i < repeats; ++i) {
                digits.push_back(key(u'5'));
                backs.push_back(key(u'\b'));
            }
            if (this->length() != length) {
                std::fprintf(stderr, "the display has %zu characters, not %zu\n", this->length(),
                             length);
                return false;
            }
            const double digit = median(digits);
            const double back = median(backs);
            const double n = static_cast<double>(length);
            const double dragged = drag();
            std::printf("%10zu %10.1f %10.1f %10.1f %14.1f %14.1f %10.1f %10.1f\n", length, pasted,
                        digit, back, digit * 1e6 / n, back * 1e6 / n, dragged, memory);
            std::fflush(stdout);
        }
        return true;
    }

    // Milliseconds from "+" on the display to the error box's text painted.
    double operator_to_box(std::size_t length, int repeats) {
        watch.helper = mark.handle;
        const HHOOK hook =
            SetWindowsHookExW(WH_GETMESSAGE, &get_message_hook, nullptr, GetCurrentThreadId());
        std::vector<double> times;
        for (int i = 0; i < repeats; ++i) {
            paste(length, L'a');
            watch.painting = false;
            watch.shown = false;
            const auto start = Clock::now();
            PostMessageW(form, WM_CHAR, u'+', 1);
            mark.post();
            pump(application, [&] { return watch.shown && mark.reached(); });
            times.push_back(milliseconds(watch.shown_at - start));
        }
        UnhookWindowsHookEx(hook);
        return median(times);
    }
};

} // namespace

int main(int argc, char** argv) {
    forms::win32::restrict_dll_search();
    rtl::ensure_x87_extended_precision();
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::size_t longest_digits =
        argc > 2 ? static_cast<std::size_t>(std::atol(argv[2])) : 100'000;

    forms::win32::Application application(GetModuleHandleW(nullptr));
    application.model().Initialize();
    application.model().MainFormOnTaskBar = true;
    Quantora = &application.model().CreateForm<TQuantora>();
    forms::win32::FormWindow* main = application.main_window();
    main->show();
    Bench bench{
        application, main->handle(), FindWindowExW(main->handle(), nullptr, L"Edit", nullptr), {}};
    pump(application, [&] { return GetForegroundWindow() == bench.form; });
    std::printf("private memory of the fresh window: %.1f MB\n", Bench::private_mb());

    const std::vector<std::size_t> lengths{10'000, 30'000, 100'000, 1'000'000};
    std::vector<std::size_t> digit_lengths;
    for (const std::size_t length : lengths) {
        if (length <= longest_digits) {
            digit_lengths.push_back(length);
        }
    }
    if (!bench.keys("display of 'a':", L'a', lengths, repeats) ||
        !bench.keys("display of '1':", L'1', digit_lengths, repeats)) {
        return 1;
    }
    constexpr std::size_t longest = 1'000'000;
    std::printf("\"+\" on %zu characters of 'a' to the error box painted: %.1f ms\n", longest,
                bench.operator_to_box(longest, repeats));
    Quantora = nullptr;
    return 0;
}
