// Win32 shell, dialogs. Implements:
// - forms::Dialogs: the message box and the error box, modal over the main window;
// - on_box_opened and on_box_closed around each box, while the views drop input.
//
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

    // Called as each box comes up and once it has gone (the views then drop the owner's
    // input). Boxes may nest: each one that comes up also goes. Must not throw.
    std::function<void()> on_box_opened;
    std::function<void()> on_box_closed;

    void show_message(const std::u16string& title, const std::u16string& text) override;
    void show_error(const std::u16string& title, const std::u16string& text) override;

  private:
    void show(const std::u16string& title, const std::u16string& text, UINT style);

    HWND owner_ = nullptr; // we don't own it
};

} // namespace forms::win32
