// Looks at a running Quantora window from another process, for the end-to-end tests: the
// display's text, the box that the window shows, where its client area is on the screen,
// which DLLs the process has loaded. Waiting commands poll with a deadline.
//
//   probe display                      the display's text
//   probe wait-display TEXT MS         until the display reads TEXT
//   probe wait-box MS                  until a box is up; prints its caption and its text
//   probe wait-no-box MS               until no box is up
//   probe wait-window MS               until the window is visible and active
//   probe geometry                     screen x, y of the client area; client width, height
//   probe xid                          the X11 window of the main window
//   probe modules                      the path of every module of the window's process
//   probe display-view                 the display's first visible character, and whether
//                                      the screen shows it as a fresh box of its text
//   probe wait-clipboard TEXT MS       until the clipboard, as Windows programs see it, holds
//                                      TEXT; prints what it holds
//
// Exit status 0 on success, 1 when the deadline passes or nothing is found, 2 on bad usage;
// the same status as the last line on standard error, "probe: finished with status N".
#include <windows.h>

#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "rtl/text.h"

namespace {

std::u16string text_of(HWND window) {
    wchar_t buffer[4096];
    const LRESULT length = SendMessageW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer));
    return std::u16string(reinterpret_cast<const char16_t*>(buffer),
                          static_cast<std::size_t>(length));
}

void print(const std::u16string& text) {
    const std::string utf8 = rtl::to_utf8(text) + "\n";
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

HWND main_window() {
    return FindWindowW(L"TQUANTORA", nullptr);
}

HWND display() {
    const HWND main = main_window();
    return main ? FindWindowExW(main, nullptr, L"Edit", nullptr) : nullptr;
}

struct BoxSearch {
    HWND owner;
    HWND box;
};

BOOL CALLBACK find_box(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<BoxSearch*>(data);
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (std::wstring(name) == L"#32770" && IsWindowVisible(window) &&
        GetWindow(window, GW_OWNER) == search->owner) {
        search->box = window;
        return FALSE;
    }
    return TRUE;
}

HWND box() {
    BoxSearch search{main_window(), nullptr};
    if (search.owner) {
        EnumWindows(&find_box, reinterpret_cast<LPARAM>(&search));
    }
    return search.box;
}

template <class Condition> bool wait(int milliseconds, Condition condition) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The clipboard's text; "(no text)" when it holds none.
std::u16string clipboard_text() {
    std::u16string text = u"(no text)";
    if (!OpenClipboard(nullptr)) {
        return u"(not opened)";
    }
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const char16_t*>(GlobalLock(data))) {
            text = units;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// The screen's pixels of a window's client area.
std::vector<COLORREF> screen_pixels(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    HDC screen = GetDC(nullptr);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x) {
            pixels.push_back(GetPixel(screen, origin.x + x, origin.y + y));
        }
    }
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Draws the display's text in a fresh box of the display's styles and size, with the
// layout's font and the caret at the end, and compares what the screen shows of both.
bool drawn_as_fresh_box(HWND edit) {
    RECT outer{};
    GetWindowRect(edit, &outer);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const HWND host = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST,
                                      L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    const HWND fresh =
        CreateWindowExW(static_cast<DWORD>(GetWindowLongW(edit, GWL_EXSTYLE)), L"EDIT", L"",
                        static_cast<DWORD>(GetWindowLongW(edit, GWL_STYLE)), 0, 0, width, height,
                        host, nullptr, GetModuleHandleW(nullptr), nullptr);
    HDC screen = GetDC(nullptr);
    const int font_height = -MulDiv(11, GetDeviceCaps(screen, LOGPIXELSY), 96);
    ReleaseDC(nullptr, screen);
    const HFONT font = CreateFontW(font_height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
    SendMessageW(fresh, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(fresh, EM_SETLIMITTEXT, 0, 0);
    const std::u16string text = text_of(edit);
    SetWindowTextW(fresh, reinterpret_cast<const wchar_t*>(text.c_str()));
    const auto end = static_cast<WPARAM>(text.size());
    SendMessageW(fresh, EM_SETSEL, end, static_cast<LPARAM>(end));
    SendMessageW(fresh, EM_SCROLLCARET, 0, 0);
    RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The screen catches up with both windows' drawing.
    bool same = false;
    wait(2000, [&] { return (same = screen_pixels(edit) == screen_pixels(fresh)); });
    DestroyWindow(host);
    DeleteObject(font);
    return same;
}

std::u16string argument(const wchar_t* text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

} // namespace

int run(int argc, wchar_t** argv) {
    if (argc < 2) {
        return 2;
    }
    const std::wstring command = argv[1];
    const int milliseconds = argc >= 3 ? _wtoi(argv[argc - 1]) : 0;
    if (command == L"display") {
        const HWND edit = display();
        if (!edit) {
            return 1;
        }
        print(text_of(edit));
        return 0;
    }
    if (command == L"wait-display" && argc == 4) {
        const std::u16string wanted = argument(argv[2]);
        std::u16string seen;
        const bool ok = wait(milliseconds, [&] {
            const HWND edit = display();
            seen = edit ? text_of(edit) : u"(no display)";
            return edit && seen == wanted;
        });
        print(seen);
        return ok ? 0 : 1;
    }
    if (command == L"wait-box" && argc == 3) {
        HWND found = nullptr;
        if (!wait(milliseconds, [&] { return (found = box()) != nullptr; })) {
            return 1;
        }
        print(text_of(found));
        const HWND text = GetDlgItem(found, 0xFFFF);
        print(text ? text_of(text) : u"");
        return 0;
    }
    if (command == L"wait-clipboard" && argc == 4) {
        const std::u16string wanted = argument(argv[2]);
        std::u16string seen;
        const bool ok = wait(milliseconds, [&] { return (seen = clipboard_text()) == wanted; });
        print(seen);
        return ok ? 0 : 1;
    }
    if (command == L"wait-no-box" && argc == 3) {
        return wait(milliseconds, [] { return box() == nullptr; }) ? 0 : 1;
    }
    if (command == L"wait-window" && argc == 3) {
        return wait(milliseconds,
                    [] {
                        const HWND main = main_window();
                        return main && IsWindowVisible(main) && display() &&
                               GetForegroundWindow() == main;
                    })
                   ? 0
                   : 1;
    }
    if (command == L"geometry") {
        const HWND main = main_window();
        RECT client{};
        POINT origin{0, 0};
        if (!main || !GetClientRect(main, &client) || !ClientToScreen(main, &origin)) {
            return 1;
        }
        std::printf("%ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
        return 0;
    }
    if (command == L"xid") {
        const HWND main = main_window();
        const HANDLE xid = main ? GetPropW(main, L"__wine_x11_whole_window") : nullptr;
        if (!xid) {
            return 1;
        }
        std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(xid)));
        return 0;
    }
    if (command == L"display-view") {
        const HWND edit = display();
        if (!edit) {
            return 1;
        }
        const LRESULT first = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
        const bool fresh = drawn_as_fresh_box(edit);
        std::printf("first visible %lld, %s\n", static_cast<long long>(first),
                    fresh ? "drawn as a fresh box" : "drawn otherwise than a fresh box");
        return 0;
    }
    if (command == L"modules") {
        DWORD process_id = 0;
        const HWND main = main_window();
        if (!main || !GetWindowThreadProcessId(main, &process_id)) {
            return 1;
        }
        const HANDLE process =
            OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, process_id);
        if (!process) {
            return 1;
        }
        HMODULE modules[512];
        DWORD needed = 0;
        if (!K32EnumProcessModules(process, modules, sizeof modules, &needed)) {
            CloseHandle(process);
            return 1;
        }
        for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 512; ++i) {
            wchar_t path[MAX_PATH * 2] = {};
            const DWORD length = K32GetModuleFileNameExW(process, modules[i], path, MAX_PATH * 2);
            print(std::u16string(reinterpret_cast<const char16_t*>(path), length));
        }
        CloseHandle(process);
        return 0;
    }
    return 2;
}

// The status is also written as the last line on standard error: Wine now and then fails a
// process as it ends, after main has returned, and the caller then still knows the answer.
int wmain(int argc, wchar_t** argv) {
    const int status = run(argc, argv);
    std::fflush(stdout);
    std::fprintf(stderr, "probe: finished with status %d\n", status);
    std::fflush(stderr);
    return status;
}
