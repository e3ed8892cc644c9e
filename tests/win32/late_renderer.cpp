// A Windows program that holds the clipboard and renders its text late: it puts CF_UNICODETEXT
// there for delayed rendering and answers each WM_RENDERFORMAT after a delay, or never (it
// then sits in the message until its lifetime ends). Prints "owning" once it owns the
// clipboard, "asked" each time it is asked for the text and "lost" when another takes the
// clipboard. Ends after its lifetime.
// Usage: late_renderer TEXT DELAY_MS|never LIFETIME_S
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

std::wstring text;
DWORD delay = 0;
bool never = false;
ULONGLONG end_tick = 0;

void render() {
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) {
        return;
    }
    void* target = GlobalLock(memory);
    if (!target) {
        GlobalFree(memory);
        return;
    }
    std::memcpy(target, text.c_str(), bytes);
    GlobalUnlock(memory);
    if (!SetClipboardData(CF_UNICODETEXT, memory)) {
        GlobalFree(memory);
    }
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_RENDERFORMAT:
        std::printf("asked\n");
        std::fflush(stdout);
        if (never) {
            // Stuck, as a hung program is: no answer while it lives.
            const ULONGLONG now = GetTickCount64();
            if (now < end_tick) {
                Sleep(static_cast<DWORD>(end_tick - now));
            }
            PostQuitMessage(0);
            return 0;
        }
        Sleep(delay);
        if (wparam == CF_UNICODETEXT) {
            render();
        }
        return 0;
    case WM_RENDERALLFORMATS:
        return 0;
    case WM_DESTROYCLIPBOARD:
        std::printf("lost\n");
        std::fflush(stdout);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: late_renderer TEXT DELAY_MS|never LIFETIME_S\n");
        return 2;
    }
    text = argv[1];
    never = std::wcscmp(argv[2], L"never") == 0;
    delay = never ? 0 : static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
    end_tick = GetTickCount64() + 1000ULL * std::wcstoul(argv[3], nullptr, 10);

    WNDCLASSW kind{};
    kind.lpfnWndProc = &procedure;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.lpszClassName = L"LateRenderer";
    if (!RegisterClassW(&kind)) {
        return 1;
    }
    HWND window = CreateWindowW(L"LateRenderer", L"late renderer", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, kind.hInstance, nullptr);
    if (!window || !OpenClipboard(window)) {
        std::fprintf(stderr, "late_renderer: the clipboard could not be opened\n");
        return 1;
    }
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, nullptr);
    CloseClipboard();
    std::printf("owning\n");
    std::fflush(stdout);

    SetTimer(window, 1, 100, nullptr);
    MSG message{};
    while (GetTickCount64() < end_tick && GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    return 0;
}
