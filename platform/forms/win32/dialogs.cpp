#include "forms/win32/dialogs.h"

#include "forms/win32/user_input.h"
#include "forms/win32/wide.h"

namespace forms::win32 {
namespace {

// While a box is up, input that reaches the owner's windows through the box's own loop (as
// another program may post it) is dropped there, before the loop translates a key-down into
// a character that would arrive after the box is gone.
class InputFilter {
  public:
    explicit InputFilter(HWND owner) noexcept : previous_owner_(owner_) {
        owner_ = owner;
        hook_ = SetWindowsHookExW(WH_MSGFILTER, &filter, nullptr, GetCurrentThreadId());
    }
    ~InputFilter() {
        if (hook_) {
            UnhookWindowsHookEx(hook_);
        }
        owner_ = previous_owner_;
    }
    InputFilter(const InputFilter&) = delete;
    InputFilter& operator=(const InputFilter&) = delete;

  private:
    static LRESULT CALLBACK filter(int code, WPARAM wparam, LPARAM lparam) noexcept {
        const auto* message = reinterpret_cast<const MSG*>(lparam);
        if (code >= 0 && owner_ && message && message->hwnd && is_user_input(message->message) &&
            (message->hwnd == owner_ || IsChild(owner_, message->hwnd))) {
            return TRUE;
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    static inline HWND owner_ = nullptr; // the one UI thread's box owner; we don't own it
    HWND previous_owner_;
    HHOOK hook_ = nullptr;
};

} // namespace

void MessageBoxDialogs::show(const std::u16string& title, const std::u16string& text, UINT style) {
    struct Open {
        MessageBoxDialogs& dialogs;
        explicit Open(MessageBoxDialogs& d) : dialogs(d) {
            if (dialogs.on_box_opened) {
                dialogs.on_box_opened();
            }
        }
        ~Open() {
            if (dialogs.on_box_closed) {
                dialogs.on_box_closed();
            }
        }
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;
    } open(*this);
    const HWND owner = owner_ && IsWindow(owner_) ? owner_ : nullptr;
    const InputFilter filter(owner);
    MessageBoxW(owner, wide(text), wide(title), style | MB_OK);
}

void MessageBoxDialogs::show_message(const std::u16string& title, const std::u16string& text) {
    show(title, text, 0);
}

void MessageBoxDialogs::show_error(const std::u16string& title, const std::u16string& text) {
    show(title, text, MB_ICONERROR);
}

} // namespace forms::win32
