#include "forms/win32/edit_window.h"

#include <algorithm>
#include <stdexcept>

#include "forms/win32/form_window.h"
#include "forms/win32/wide.h"

namespace forms::win32 {

EditWindow::EditWindow(FormWindow& form, Edit& edit, HWND parent, HFONT font)
    : form_(form), edit_(edit) {
    const Bounds& b = edit.bounds();
    // No WS_TABSTOP: Tab never gives the display the focus.
    handle_ = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_LEFT | ES_AUTOHSCROLL, b.left,
        b.top, b.width, b.height, parent, nullptr,
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
    if (!handle_) {
        throw std::runtime_error("The edit box could not be created");
    }
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(handle_, EM_SETLIMITTEXT, 0, 0);
    // Takes the text before the EDIT points to us: if that fails, nothing is left behind.
    try {
        edit_.attach_peer(this);
    } catch (...) {
        DestroyWindow(handle_);
        throw;
    }
    attached_ = true;
    SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    original_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure)));
}

EditWindow::~EditWindow() {
    detach();
}

void EditWindow::detach() noexcept {
    if (attached_) {
        attached_ = false;
        try {
            edit_.attach_peer(nullptr);
        } catch (...) {
            // Out of memory while copying the text back: the Edit keeps its last own text.
        }
    }
    if (handle_ && IsWindow(handle_)) {
        SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
        SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    }
    handle_ = nullptr;
}

std::u16string EditWindow::text() const {
    if (!handle_) {
        return {};
    }
    const int length = GetWindowTextLengthW(handle_);
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    const int copied = GetWindowTextW(handle_, wide(text), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

void EditWindow::set_text(const std::u16string& text) {
    if (!handle_) {
        return;
    }
    // Wine's EDIT lays its whole line out again for each change and each paint, and a
    // WM_SETTEXT costs it two layouts: replacing only the part that differs makes a key on a
    // long display cost two layouts instead of three.
    const std::u16string current = this->text();
    const std::size_t kept = static_cast<std::size_t>(
        std::mismatch(current.begin(), current.end(), text.begin(), text.end()).first -
        current.begin());
    if (kept == current.size() && kept == text.size()) {
        return;
    }
    SendMessageW(handle_, EM_SETSEL, static_cast<WPARAM>(kept),
                 static_cast<LPARAM>(current.size()));
    const std::u16string tail = text.substr(kept);
    SendMessageW(handle_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide(tail)));
    // As after WM_SETTEXT: nothing to undo, not modified by the user.
    SendMessageW(handle_, EM_EMPTYUNDOBUFFER, 0, 0);
    SendMessageW(handle_, EM_SETMODIFY, FALSE, 0);
}

LRESULT CALLBACK EditWindow::procedure(HWND window, UINT message, WPARAM wparam,
                                       LPARAM lparam) noexcept {
    auto* self = reinterpret_cast<EditWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    try {
        if (message == WM_NCDESTROY) {
            // The EDIT goes without its parent's notice: keep its text in the Edit.
            const WNDPROC original = self->original_;
            self->detach();
            return CallWindowProcW(original, window, message, wparam, lparam);
        }
        return self->handle_message(message, wparam, lparam);
    } catch (...) {
        self->form_.report_failure();
        return 0;
    }
}

LRESULT EditWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CHAR: {
        if (form_.input_blocked()) {
            return 0;
        }
        const char16_t key = form_.preview_character(static_cast<char16_t>(wparam));
        if (key == 0) {
            return 0;
        }
        wparam = key;
        break;
    }
    case WM_SETFOCUS:
        form_.remember_focus(handle_);
        break;
    case WM_RBUTTONDOWN:
        // A right click gives the display the focus too, before its context menu opens.
        if (GetFocus() != handle_) {
            SetFocus(handle_);
        }
        break;
    default:
        break;
    }
    return CallWindowProcW(original_, handle_, message, wparam, lparam);
}

} // namespace forms::win32
