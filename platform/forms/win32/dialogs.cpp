#include "forms/win32/dialogs.h"

#include "forms/win32/wide.h"

namespace forms::win32 {

void MessageBoxDialogs::show(const std::u16string& title, const std::u16string& text, UINT style) {
    struct Open {
        int& count;
        explicit Open(int& c) : count(c) { ++count; }
        ~Open() { --count; }
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;
    } open(open_boxes_);
    const HWND owner = owner_ && IsWindow(owner_) ? owner_ : nullptr;
    MessageBoxW(owner, wide(text), wide(title), style | MB_OK);
}

void MessageBoxDialogs::show_message(const std::u16string& title, const std::u16string& text) {
    show(title, text, 0);
}

void MessageBoxDialogs::show_error(const std::u16string& title, const std::u16string& text) {
    show(title, text, MB_ICONERROR);
}

} // namespace forms::win32
