// Draws a push button: in the desktop's visual style when there is one, as a classic raised
// frame otherwise. uxtheme is loaded from the system folder, never from the program's.
#pragma once

#include <windows.h>

#include <uxtheme.h>

#include <string>

namespace forms::win32 {

class ButtonPainter {
  public:
    enum class State { normal, hot, pressed };

    ButtonPainter() noexcept;
    ~ButtonPainter();
    ButtonPainter(const ButtonPainter&) = delete;
    ButtonPainter& operator=(const ButtonPainter&) = delete;

    // (Re)opens the style for the window; again after WM_THEMECHANGED.
    void open(HWND window) noexcept;
    void close() noexcept;
    bool themed() const noexcept { return theme_ != nullptr; }

    // Draws the button with the caption centred in the font selected into dc.
    void draw(HDC dc, const RECT& rect, State state, const std::u16string& caption) const noexcept;

  private:
    using OpenThemeDataFn = HTHEME(WINAPI*)(HWND, LPCWSTR);
    using CloseThemeDataFn = HRESULT(WINAPI*)(HTHEME);
    using DrawThemeBackgroundFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCRECT, LPCRECT);
    using IsThemeActiveFn = BOOL(WINAPI*)();

    HMODULE uxtheme_ = nullptr;
    OpenThemeDataFn open_theme_data_ = nullptr;
    CloseThemeDataFn close_theme_data_ = nullptr;
    DrawThemeBackgroundFn draw_theme_background_ = nullptr;
    IsThemeActiveFn is_theme_active_ = nullptr;
    HTHEME theme_ = nullptr;
};

} // namespace forms::win32
