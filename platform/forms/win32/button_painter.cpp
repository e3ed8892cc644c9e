#include "forms/win32/button_painter.h"

#include <vsstyle.h>

#include "forms/win32/wide.h"

namespace forms::win32 {
namespace {

template <class F> F procedure(HMODULE module, const char* name) noexcept {
    // Through void(*)() so that the conversion between function types is a deliberate one.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

} // namespace

ButtonPainter::ButtonPainter() noexcept
    : uxtheme_(LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    if (!uxtheme_) {
        return;
    }
    open_theme_data_ = procedure<OpenThemeDataFn>(uxtheme_, "OpenThemeData");
    close_theme_data_ = procedure<CloseThemeDataFn>(uxtheme_, "CloseThemeData");
    draw_theme_background_ = procedure<DrawThemeBackgroundFn>(uxtheme_, "DrawThemeBackground");
    is_theme_active_ = procedure<IsThemeActiveFn>(uxtheme_, "IsThemeActive");
}

ButtonPainter::~ButtonPainter() {
    close();
    if (uxtheme_) {
        FreeLibrary(uxtheme_);
    }
}

void ButtonPainter::open(HWND window) noexcept {
    close();
    if (open_theme_data_ && close_theme_data_ && draw_theme_background_ && is_theme_active_ &&
        is_theme_active_()) {
        theme_ = open_theme_data_(window, L"BUTTON");
    }
}

void ButtonPainter::close() noexcept {
    if (theme_) {
        close_theme_data_(theme_);
        theme_ = nullptr;
    }
}

void ButtonPainter::draw(HDC dc, const RECT& rect, State state,
                         const std::u16string& caption) const noexcept {
    RECT text = rect;
    if (theme_) {
        const int part_state = state == State::pressed ? PBS_PRESSED
                               : state == State::hot   ? PBS_HOT
                                                       : PBS_NORMAL;
        draw_theme_background_(theme_, dc, BP_PUSHBUTTON, part_state, &rect, nullptr);
    } else {
        UINT frame = DFCS_BUTTONPUSH;
        if (state == State::pressed) {
            frame |= DFCS_PUSHED;
            OffsetRect(&text, 1, 1);
        }
        RECT face = rect;
        DrawFrameControl(dc, &face, DFC_BUTTON, frame);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextW(dc, wide(caption), static_cast<int>(caption.size()), &text,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

} // namespace forms::win32
