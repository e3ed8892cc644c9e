// Win32 shell, button painter. Implements:
// - a windowless button drawn in each of its states: normal, hot, pressed.
//
// Draws a push button: in the desktop's visual style when there is one, as a classic raised
// frame in the system colours otherwise, and always so with high contrast on (the hot button
// then framed in the highlight colour). uxtheme is loaded from the system folder, never from
// the program's.
#pragma once

#include <windows.h>

#include <uxtheme.h>

#include <string>

#include "forms/button_set.h"

namespace forms::win32 {

// Whether the system's high-contrast setting is on.
bool high_contrast_on() noexcept;

class ButtonPainter {
  public:
    using State = forms::ButtonState;

    ButtonPainter() noexcept;
    ~ButtonPainter();
    ButtonPainter(const ButtonPainter&) = delete;
    ButtonPainter& operator=(const ButtonPainter&) = delete;

    // (Re)opens the style for the window, or none with high contrast on; again after a
    // change of theme or of the system's settings.
    void open(HWND window, bool high_contrast) noexcept;
    void close() noexcept;
    bool themed() const noexcept { return theme_ != nullptr; }
    bool high_contrast() const noexcept { return high_contrast_; }

    // Drops the styled faces kept for copying; needed when the system colours change, since a
    // face holds the background that it was drawn on.
    void forget_faces() noexcept;

    // Draws the button over a background that has been filled with `background`, with the
    // caption centred in the font selected into dc. Styled faces are most of what a paint
    // costs, so each size and state is drawn once onto the background and copied after that.
    void draw(HDC dc, const RECT& rect, State state, const std::u16string& caption,
              HBRUSH background) noexcept;

  private:
    using OpenThemeDataFn = HTHEME(WINAPI*)(HWND, LPCWSTR);
    using CloseThemeDataFn = HRESULT(WINAPI*)(HTHEME);
    using DrawThemeBackgroundFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCRECT, LPCRECT);
    using IsThemeActiveFn = BOOL(WINAPI*)();

    struct Face {
        int width = 0;
        int height = 0;
        int part_state = 0;
        HBRUSH background = nullptr; // we don't own it
        HBITMAP bitmap = nullptr;
    };

    // Copies the styled face from the kept ones, drawing it there first if it is new. False
    // when it could not be kept: the caller then draws it straight onto dc.
    bool copy_face(HDC dc, const RECT& rect, int part_state, HBRUSH background) noexcept;

    HMODULE uxtheme_ = nullptr;
    OpenThemeDataFn open_theme_data_ = nullptr;
    CloseThemeDataFn close_theme_data_ = nullptr;
    DrawThemeBackgroundFn draw_theme_background_ = nullptr;
    IsThemeActiveFn is_theme_active_ = nullptr;
    HTHEME theme_ = nullptr;
    bool high_contrast_ = false;

    // A few sizes (one or two per screen resolution) times three states.
    static constexpr int max_faces = 16;
    Face faces_[max_faces];
    int face_count_ = 0;
    HDC faces_dc_ = nullptr;            // selects one kept face at a time
    HGDIOBJ faces_dc_bitmap_ = nullptr; // its own bitmap, selected back before it goes
};

} // namespace forms::win32
