#include "forms/win32/edit_window.h"

#include <algorithm>
#include <stdexcept>

#include "forms/win32/form_window.h"
#include "forms/win32/user_input.h"
#include "forms/win32/wide.h"

namespace forms::win32 {
namespace {

// Texts up to this length are written whole: cheap, and the box starts again from the first
// character. A longer one only has its changed end replaced (Wine's EDIT lays its whole line
// out again for each change, and WM_SETTEXT costs it two layouts); such a text is far wider
// than the box, so it is shown by its end either way. (A text of mostly zero-width characters
// could fit and yet keep an earlier scroll offset.)
constexpr std::size_t whole_write_limit = 1024;

// Marks our own write while it lasts.
class Writing {
  public:
    explicit Writing(bool& flag) noexcept : flag_(flag) { flag_ = true; }
    ~Writing() { flag_ = false; }
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;

  private:
    bool& flag_;
};

} // namespace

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

void EditWindow::place(HFONT font) noexcept {
    if (!handle_) {
        return;
    }
    const Bounds& b = edit_.bounds();
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetWindowPos(handle_, nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(handle_, nullptr, TRUE);
}

const std::u16string& EditWindow::text() const {
    if (stale_ && handle_) {
        const int length = GetWindowTextLengthW(handle_);
        shown_.assign(static_cast<std::size_t>(length) + 1, u'\0');
        const int copied = GetWindowTextW(handle_, wide(shown_), length + 1);
        shown_.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
        stale_ = false;
    }
    return shown_;
}

void EditWindow::text_changed() noexcept {
    if (!writing_) {
        stale_ = true;
    }
}

void EditWindow::set_text(const std::u16string& text) {
    if (!handle_) {
        return;
    }
    const std::u16string& current = this->text();
    if (text.size() <= whole_write_limit) {
        write_whole(text);
    } else {
        const std::size_t kept = static_cast<std::size_t>(
            std::mismatch(current.begin(), current.end(), text.begin(), text.end()).first -
            current.begin());
        if (kept == current.size() && kept == text.size()) {
            return;
        }
        replace_from(kept, current.size(), text.substr(kept));
    }
    shown_ = text;
}

void EditWindow::append_text(std::u16string_view tail) {
    if (!handle_ || tail.empty()) {
        return;
    }
    const std::u16string& current = this->text();
    if (current.size() + tail.size() <= whole_write_limit) {
        std::u16string whole = current;
        whole += tail;
        write_whole(whole);
        shown_ = std::move(whole);
    } else {
        replace_from(current.size(), current.size(), std::u16string(tail));
        shown_ += tail;
    }
}

void EditWindow::replace(Selection run, std::u16string_view with) {
    if (!handle_) {
        return;
    }
    const std::u16string& current = this->text();
    const std::size_t size = current.size() - run.length + with.size();
    if (size <= whole_write_limit) {
        std::u16string whole = current;
        whole.replace(run.start, run.length, with);
        write_whole(whole);
        shown_ = std::move(whole);
        return;
    }
    // Only what follows the run's start is written again: after a Backspace, nothing.
    std::u16string tail(with);
    tail.append(current, run.start + run.length);
    const std::size_t end = current.size();
    shown_.replace(run.start, run.length, with); // may throw: nothing is shown yet
    replace_from(run.start, end, tail);
}

Selection EditWindow::selection() const {
    if (!handle_) {
        return {};
    }
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return {start, end > start ? end - start : 0};
}

void EditWindow::select(Selection selection) {
    if (!handle_) {
        return;
    }
    SendMessageW(handle_, EM_SETSEL, static_cast<WPARAM>(selection.start),
                 static_cast<LPARAM>(selection.start + selection.length));
    SendMessageW(handle_, EM_SCROLLCARET, 0, 0);
}

void EditWindow::write_whole(const std::u16string& text) {
    const Writing writing(writing_);
    // WM_SETTEXT scrolls back to the first character; the caret then goes to the end, which
    // scrolls only when the text does not fit.
    SendMessageW(handle_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide(text)));
    const auto end = static_cast<WPARAM>(text.size());
    SendMessageW(handle_, EM_SETSEL, end, static_cast<LPARAM>(end));
    SendMessageW(handle_, EM_SCROLLCARET, 0, 0);
    SendMessageW(handle_, EM_EMPTYUNDOBUFFER, 0, 0);
    SendMessageW(handle_, EM_SETMODIFY, FALSE, 0);
}

void EditWindow::replace_from(std::size_t start, std::size_t end, const std::u16string& tail) {
    const Writing writing(writing_);
    // The EDIT keeps its scroll offset and scrolls only to keep the caret, now at the end, in
    // view: right for a text longer than the box, which is shown by its end.
    SendMessageW(handle_, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
    SendMessageW(handle_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide(tail)));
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
    if (form_.view().input_blocked() && is_user_input(message)) {
        // A box is up: nothing may edit the display behind it, whoever posts the input.
        return 0;
    }
    switch (message) {
    case WM_CHAR: {
        const char16_t key =
            form_.view().character(static_cast<char16_t>(wparam), KeyTarget::control);
        if (key == 0) {
            return 0;
        }
        wparam = key;
        break;
    }
    case WM_SETFOCUS:
        form_.view().focus_entered(&edit_);
        break;
    case WM_KILLFOCUS:
        form_.view().focus_left();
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
