/*
 * Prefers the per-monitor functions of user32.dll, found by name at run time, and falls back to
 * the older system-wide calls when a lookup or a call fails. Each lookup's result, null included,
 * stays in a function-local static, so it is made once per process.
 */
#include "forms/win32/resolution.h"

namespace forms::win32 {
namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

template <class F> F user32_function(const char* name) noexcept {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    // Through void(*)() so that the conversion between function types is a deliberate one.
    return user32 ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)))
                  : nullptr;
}

} // namespace

int system_resolution() noexcept {
    HDC screen = GetDC(nullptr);
    const int ppi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) {
        ReleaseDC(nullptr, screen);
    }
    return ppi > 0 ? ppi : USER_DEFAULT_SCREEN_DPI;
}

int window_resolution(HWND window) noexcept {
    static const auto get_dpi_for_window = user32_function<GetDpiForWindowFn>("GetDpiForWindow");
    // A failed call also returns 0, so it takes the same fallback as a missing function.
    const UINT ppi = get_dpi_for_window ? get_dpi_for_window(window) : 0;
    return ppi > 0 ? static_cast<int>(ppi) : system_resolution();
}

SIZE outer_size(int width, int height, DWORD style, DWORD ex_style, int ppi) noexcept {
    static const auto adjust_for_dpi =
        user32_function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    RECT outer{0, 0, width, height};
    if (!adjust_for_dpi ||
        !adjust_for_dpi(&outer, style, FALSE, ex_style, static_cast<UINT>(ppi))) {
        // Starts again from the client rectangle, as the failed call may have changed it.
        outer = RECT{0, 0, width, height};
        AdjustWindowRectEx(&outer, style, FALSE, ex_style);
    }
    // The frame pushes left and top below zero: with 8 pixels on each side, a width of 200 runs
    // from -8 to 208, giving 216.
    return SIZE{outer.right - outer.left, outer.bottom - outer.top};
}

} // namespace forms::win32
