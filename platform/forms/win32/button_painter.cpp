#include "forms/win32/button_painter.h"

#include <vsstyle.h>

#include "forms/win32/dll_search.h"
#include "forms/win32/wide.h"

namespace forms::win32 {
namespace {

template <class F> F procedure(HMODULE module, const char* name) noexcept {
    // Through void(*)() so that the conversion between function types is a deliberate one.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

} // namespace

ButtonPainter::ButtonPainter() noexcept : uxtheme_(load_system_library(L"uxtheme.dll")) {
    if (!uxtheme_) {
        return;
    }
    open_theme_data_ = procedure<OpenThemeDataFn>(uxtheme_, "OpenThemeData");
    close_theme_data_ = procedure<CloseThemeDataFn>(uxtheme_, "CloseThemeData");
    draw_theme_background_ = procedure<DrawThemeBackgroundFn>(uxtheme_, "DrawThemeBackground");
    is_theme_active_ = procedure<IsThemeActiveFn>(uxtheme_, "IsThemeActive");
}

ButtonPainter::~ButtonPainter() {
    // The order matters: close needs faces_dc_ to release the bitmaps and uxtheme's code to close
    // the theme, so both go after it.
    close();
    if (faces_dc_) {
        DeleteDC(faces_dc_);
    }
    if (uxtheme_) {
        FreeLibrary(uxtheme_);
    }
}

bool high_contrast_on() noexcept {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

void ButtonPainter::open(HWND window, bool high_contrast) noexcept {
    close();
    high_contrast_ = high_contrast;
    // theme_ is opened only when all four functions were found, so code that sees a theme can call
    // them without testing again.
    if (!high_contrast_ && open_theme_data_ && close_theme_data_ && draw_theme_background_ &&
        is_theme_active_ && is_theme_active_()) {
        theme_ = open_theme_data_(window, L"BUTTON");
    }
}

void ButtonPainter::close() noexcept {
    forget_faces();
    if (theme_) {
        close_theme_data_(theme_);
        theme_ = nullptr;
    }
}

void ButtonPainter::forget_faces() noexcept {
    // GDI does not delete a bitmap while it is selected into a device context, so the context gets
    // its own first bitmap back before the faces are deleted.
    if (faces_dc_ && faces_dc_bitmap_) {
        SelectObject(faces_dc_, faces_dc_bitmap_);
    }
    for (int i = 0; i < face_count_; ++i) {
        DeleteObject(faces_[i].bitmap);
        faces_[i] = Face{};
    }
    face_count_ = 0;
}

bool ButtonPainter::copy_face(HDC dc, const RECT& rect, int part_state,
                              HBRUSH background) noexcept {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const Face* face = nullptr;
    for (int i = 0; i < face_count_ && !face; ++i) {
        const Face& kept = faces_[i];
        // The brush is part of the match because its colour fills the bitmap under the theme's
        // transparent parts. It is compared by handle: a kept face shows the colour the brush had
        // when the face was drawn.
        if (kept.width == width && kept.height == height && kept.part_state == part_state &&
            kept.background == background) {
            face = &kept;
        }
    }
    if (!faces_dc_) {
        faces_dc_ = CreateCompatibleDC(dc);
        if (!faces_dc_) {
            return false;
        }
    }
    if (face) {
        const HGDIOBJ previous = SelectObject(faces_dc_, face->bitmap);
        // Only the first SelectObject returns the bitmap the context was created with; later ones
        // return a kept face, which must not replace it.
        if (!faces_dc_bitmap_) {
            faces_dc_bitmap_ = previous;
        }
    } else {
        // No face is evicted. Once the table is full, new combinations return false and draw
        // paints them directly, until forget_faces empties it.
        if (face_count_ == max_faces) {
            return false;
        }
        // Made to match dc, not faces_dc_: a new memory context holds a monochrome bitmap, and one
        // compatible with it would be monochrome too.
        const HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
        if (!bitmap) {
            return false;
        }
        const HGDIOBJ previous = SelectObject(faces_dc_, bitmap);
        if (!faces_dc_bitmap_) {
            faces_dc_bitmap_ = previous;
        }
        RECT whole{0, 0, width, height};
        FillRect(faces_dc_, &whole, background);
        draw_theme_background_(theme_, faces_dc_, BP_PUSHBUTTON, part_state, &whole, nullptr);
        faces_[face_count_++] = Face{width, height, part_state, background, bitmap};
    }
    return BitBlt(dc, rect.left, rect.top, width, height, faces_dc_, 0, 0, SRCCOPY) != FALSE;
}

void ButtonPainter::draw(HDC dc, const RECT& rect, State state, const std::u16string& caption,
                         HBRUSH background) noexcept {
    RECT text = rect;
    if (theme_) {
        const int part_state = state == State::pressed ? PBS_PRESSED
                               : state == State::hot   ? PBS_HOT
                                                       : PBS_NORMAL;
        if (!copy_face(dc, rect, part_state, background)) {
            draw_theme_background_(theme_, dc, BP_PUSHBUTTON, part_state, &rect, nullptr);
        }
    } else {
        UINT frame = DFCS_BUTTONPUSH;
        if (state == State::pressed) {
            frame |= DFCS_PUSHED;
            // The classic pressed look moves the caption one pixel right and down with the frame;
            // a themed caption stays in place.
            OffsetRect(&text, 1, 1);
        }
        RECT face = rect;
        DrawFrameControl(dc, &face, DFC_BUTTON, frame);
        // No theme is open in high contrast, so a frame two pixels inside the edge marks the hot
        // button. The system owns its brush, which is not deleted here.
        if (high_contrast_ && state == State::hot) {
            RECT inner = rect;
            InflateRect(&inner, -2, -2);
            FrameRect(dc, &inner, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // The length is passed explicitly, and DT_NOPREFIX draws an ampersand as itself instead of
    // underlining the next letter.
    DrawTextW(dc, wide(caption), static_cast<int>(caption.size()), &text,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

} // namespace forms::win32
