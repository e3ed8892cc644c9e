// Times program starts under one Wine prefix and server: from CreateProcess to the new
// process's top-level window being up as the user sees it. The two programs alternate in
// the order A B B A A B ..., so that each follows itself and the other equally often, with a
// pause between starts for the previous process's teardown; the first start of each is a
// warm-up and not counted.
//   startup_launcher PROGRAM REFERENCE RUNS
// Prints each time, then the medians and their ratio.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Time for the previous program's windows and process to be torn down before the next start.
constexpr DWORD settle_ms = 100;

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

// Milliseconds from the start to the window, or a negative value on failure.
double time_start(const std::wstring& program) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring command = L"\"" + program + L"\"";
    LARGE_INTEGER frequency, begin, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
        return -1;
    }
    double elapsed = -1;
    Search search{info.dwProcessId, nullptr};
    for (;;) {
        search.window = nullptr;
        EnumWindows(&find_window, reinterpret_cast<LPARAM>(&search));
        const bool up = search.window && ready(search.window);
        QueryPerformanceCounter(&now);
        const double ms = 1000.0 * static_cast<double>(now.QuadPart - begin.QuadPart) /
                          static_cast<double>(frequency.QuadPart);
        if (up) {
            elapsed = ms;
            break;
        }
        if (ms > 30000 || WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0) {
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
    return elapsed;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: startup_launcher PROGRAM REFERENCE RUNS\n");
        return 2;
    }
    const std::wstring program = argv[1];
    const std::wstring reference = argv[2];
    const int runs = std::max(1, _wtoi(argv[3]));
    time_start(program);
    time_start(reference);
    std::vector<double> program_times, reference_times;
    for (int i = 0; i < runs; ++i) {
        const bool program_first = i % 2 == 0;
        double p = -1, r = -1;
        if (program_first) {
            p = time_start(program);
            r = time_start(reference);
        } else {
            r = time_start(reference);
            p = time_start(program);
        }
        if (p < 0 || r < 0) {
            std::fprintf(stderr, "run %d: a program did not show its window\n", i + 1);
            return 1;
        }
        program_times.push_back(p);
        reference_times.push_back(r);
        std::printf("run %2d: program %7.1f ms, reference %7.1f ms\n", i + 1, p, r);
    }
    const double p = median(program_times);
    const double r = median(reference_times);
    std::printf("median of %d runs: program %.1f ms, reference %.1f ms, ratio %.3f\n", runs, p, r,
                p / r);
    return 0;
}
