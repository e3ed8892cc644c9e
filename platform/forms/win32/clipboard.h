// Win32 shell, clipboard. Implements:
// - forms::Clipboard on the desktop's clipboard: Unicode text in and out.
//
// The system's clipboard as the component model's Clipboard: Unicode text only.
#pragma once

#include <windows.h>

#include "forms/clipboard.h"

namespace forms::win32 {

class SystemClipboard final : public Clipboard {
  public:
    // The window that owns what we put on the clipboard: the application's own, which lives
    // as long as the program. Without one nothing can be put there.
    void set_owner(HWND owner) noexcept { owner_ = owner; }

    // Another program may hold the clipboard open for a moment: each operation tries again
    // for up to about 100 ms, then fails with std::runtime_error.
    std::optional<std::u16string> text() override;
    void set_text(std::u16string_view text) override;

  private:
    HWND owner_ = nullptr; // we don't own it
};

} // namespace forms::win32
