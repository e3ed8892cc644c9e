// Times program starts under one Wine prefix and server: from CreateProcess to the new
// process's top-level window being up as the user sees it. The two programs alternate in
// pairs, in the order A B B A A B ..., so that each follows itself and the other equally
// often, with a pause between starts for the previous process's teardown; the first start of
// each is a warm-up and not counted. A start that shows no window in its time limit is told
// and tried once more; a pair whose second try fails too is left out and counted.
//   startup_launcher PROGRAM REFERENCE PAIRS
// Prints each pair's times and ratio, then the median ratio over the pairs with its
// interquartile range.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "paired.h"

namespace {

// Time for the previous program's windows and process to be torn down before the next start.
constexpr DWORD settle_ms = 100;
// A start that has shown no window by then has failed.
constexpr double time_limit_ms = 15000;

struct Search {
    DWORD process;
    HWND window;
};

BOOL CALLBACK find_window(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search->process && IsWindowVisible(window)) {
        search->window = window;
        return FALSE;
    }
    return TRUE;
}

// Reads a window's text with a sent message, not GetWindowText: the window belongs to another
// process, and the answer comes only once that process's thread takes messages again.
bool read_text(HWND window, wchar_t* text, int size, DWORD_PTR& length) {
    return SendMessageTimeoutW(window, WM_GETTEXT, static_cast<WPARAM>(size),
                               reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                               &length) != 0;
}

// Whether the window is up as the user sees it, tested the same way for both programs: it is
// visible, nothing in it waits to be painted, and its thread answers a sent message (so the
// first paint has ended and the loop runs). For Quantora the display must also have been
// painted and read "0"; the reference, which has no display, must answer with its caption.
bool ready(HWND window) {
    RECT pending{};
    if (GetUpdateRect(window, &pending, FALSE)) {
        return false;
    }
    wchar_t text[8] = {};
    DWORD_PTR length = 0;
    const HWND edit = FindWindowExW(window, nullptr, L"Edit", nullptr);
    if (!edit) {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        return std::wcscmp(name, L"EmptyWindow") == 0 && read_text(window, text, 8, length) &&
               length > 0;
    }
    if (GetUpdateRect(edit, &pending, FALSE)) {
        return false;
    }
    return read_text(edit, text, 8, length) && length == 1 && text[0] == L'0';
}

// What became of one start.
struct Launch {
    enum class Outcome { shown, not_started, ended, no_window } outcome = Outcome::not_started;
    double ms = 0;       // from the start to the window up, when shown
    DWORD exit_code = 0; // when it ended first
    DWORD error = 0;     // when it could not be started
};

// Starts the program and waits for its window to be up, then closes it.
Launch time_start(const std::wstring& program) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring command = L"\"" + program + L"\"";
    LARGE_INTEGER frequency, begin, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    Launch launch;
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
        launch.error = GetLastError();
        return launch;
    }
    Search search{info.dwProcessId, nullptr};
    for (;;) {
        search.window = nullptr;
        EnumWindows(&find_window, reinterpret_cast<LPARAM>(&search));
        const bool up = search.window && ready(search.window);
        QueryPerformanceCounter(&now);
        const double ms = 1000.0 * static_cast<double>(now.QuadPart - begin.QuadPart) /
                          static_cast<double>(frequency.QuadPart);
        if (up) {
            launch.outcome = Launch::Outcome::shown;
            launch.ms = ms;
            break;
        }
        if (WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0) {
            launch.outcome = Launch::Outcome::ended;
            GetExitCodeProcess(info.hProcess, &launch.exit_code);
            break;
        }
        if (ms > time_limit_ms) {
            launch.outcome = Launch::Outcome::no_window;
            break;
        }
        Sleep(1);
    }
    if (search.window) {
        PostMessageW(search.window, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(info.hProcess, 1);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    Sleep(settle_ms);
    return launch;
}

std::wstring file_name(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

void describe(const Launch& launch, const std::wstring& program) {
    const std::wstring name = file_name(program);
    switch (launch.outcome) {
    case Launch::Outcome::not_started:
        std::printf("%ls could not be started (error %lu)", name.c_str(), launch.error);
        break;
    case Launch::Outcome::ended:
        std::printf("%ls ended with exit code 0x%lX before showing its window", name.c_str(),
                    launch.exit_code);
        break;
    case Launch::Outcome::no_window:
        std::printf("%ls showed no window within %.0f s", name.c_str(), time_limit_ms / 1000);
        break;
    case Launch::Outcome::shown:
        break;
    }
}

// One start that counts: a start that shows no window is described and tried once more.
// Returns a negative time when the second try fails as well.
double timed_start(const std::wstring& program, const char* label, int& retries) {
    const Launch first = time_start(program);
    if (first.outcome == Launch::Outcome::shown) {
        return first.ms;
    }
    ++retries;
    std::printf("%s: ", label);
    describe(first, program);
    const Launch second = time_start(program);
    if (second.outcome == Launch::Outcome::shown) {
        std::printf("; retried: shown in %.1f ms\n", second.ms);
        return second.ms;
    }
    std::printf("; retried: ");
    describe(second, program);
    std::printf("\n");
    return -1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: startup_launcher PROGRAM REFERENCE PAIRS\n");
        return 2;
    }
    const std::wstring program = argv[1];
    const std::wstring reference = argv[2];
    const int pairs = std::max(1, _wtoi(argv[3]));
    int retries = 0;
    // Warm-ups: the first start of each is not counted.
    timed_start(program, "warm-up", retries);
    timed_start(reference, "warm-up", retries);
    retries = 0;
    std::vector<double> program_times, reference_times, ratios;
    int lost = 0;
    for (int i = 1; i <= pairs; ++i) {
        char label[32];
        std::snprintf(label, sizeof label, "pair %2d", i);
        double p = -1, r = -1;
        if (i % 2 == 1) {
            p = timed_start(program, label, retries);
            r = p < 0 ? -1 : timed_start(reference, label, retries);
        } else {
            r = timed_start(reference, label, retries);
            p = r < 0 ? -1 : timed_start(program, label, retries);
        }
        if (p < 0 || r < 0) {
            std::printf("%s: left out\n", label);
            ++lost;
            continue;
        }
        program_times.push_back(p);
        reference_times.push_back(r);
        ratios.push_back(p / r);
        std::printf("pair %2d: program %7.1f ms, reference %7.1f ms, ratio %.3f\n", i, p, r, p / r);
        std::fflush(stdout);
    }
    std::printf("starts that showed no window and were retried: %d; pairs left out: %d of %d\n",
                retries, lost, pairs);
    if (ratios.empty()) {
        std::printf("no pair of starts showed both windows: no ratio\n");
        return 1;
    }
    std::printf("median: program %.1f ms, reference %.1f ms\n",
                bench::summarize(program_times).median, bench::summarize(reference_times).median);
    bench::print_ratio("program / reference, per pair:", bench::summarize(ratios));
    return 0;
}
