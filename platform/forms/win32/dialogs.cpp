#include "forms/win32/dialogs.h"

#include "forms/win32/wide.h"

namespace forms::win32 {

void MessageBoxDialogs::show(const std::u16string& title, const std::u16string& text, UINT style) {
    struct Open {
        MessageBoxDialogs& dialogs;
        explicit Open(MessageBoxDialogs& d) : dialogs(d) {
            ++dialogs.open_boxes_;
            dialogs.changed();
        }
        ~Open() {
            --dialogs.open_boxes_;
            dialogs.changed();
        }
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;
    } open(*this);
    const HWND owner = owner_ && IsWindow(owner_) ? owner_ : nullptr;
    MessageBoxW(owner, wide(text), wide(title), style | MB_OK);
}

void MessageBoxDialogs::changed() noexcept {
    if (on_box_change) {
        on_box_change();
    }
}

void MessageBoxDialogs::show_message(const std::u16string& title, const std::u16string& text) {
    show(title, text, 0);
}

void MessageBoxDialogs::show_error(const std::u16string& title, const std::u16string& text) {
    show(title, text, MB_ICONERROR);
}

} // namespace forms::win32
