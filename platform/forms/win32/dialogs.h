// The two boxes of the application as Win32 message boxes.
#pragma once

#include <windows.h>

#include <functional>

#include "forms/application.h"

namespace forms::win32 {

class MessageBoxDialogs final : public Dialogs {
  public:
    // The window that a box blocks while it is up: the main window once it exists.
    void set_owner(HWND owner) noexcept { owner_ = owner; }

    // True while a box is up: the owner takes no input then, not even posted input.
    bool box_open() const noexcept { return open_boxes_ > 0; }
    // Called after box_open() may have changed: as a box comes up, and once it has gone.
    // Must not throw.
    std::function<void()> on_box_change;

    void show_message(const std::u16string& title, const std::u16string& text) override;
    void show_error(const std::u16string& title, const std::u16string& text) override;

  private:
    void show(const std::u16string& title, const std::u16string& text, UINT style);
    void changed() noexcept;

    HWND owner_ = nullptr; // we don't own it
    int open_boxes_ = 0;
};

} // namespace forms::win32
