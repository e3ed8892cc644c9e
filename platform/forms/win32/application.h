// Win32 shell, application. Implements:
// - the portable Application with the shell's boxes, clipboard and title;
// - a native window for each form created, and the main loop until the main window closes.
//
// The application object on Win32: derives the title from the program file's name, loads
// the icon, owns the hidden application window (a tool window that is never activated nor
// shown on the task bar, and the owner of what the program puts on the clipboard) and runs
// the message loop. The portable Application inside it holds the forms, the boxes and the
// system's clipboard.
#pragma once

#include <windows.h>

#include <string>

#include "forms/application.h"
#include "forms/shell_windows.h"
#include "forms/win32/clipboard.h"
#include "forms/win32/dialogs.h"
#include "forms/win32/form_window.h"

namespace forms::win32 {

// How Windows writes the title: the system's lower case of every letter, not only of A to Z.
extern const TitleCase title_case;

// The full path of the running program file.
std::u16string program_file_path();

class Application final : public FormHost {
  public:
    // Loads the icon "MAINICON" of the instance at the system's large and small icon sizes,
    // derives the title and creates the hidden application window.
    explicit Application(HINSTANCE instance);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    forms::Application& model() noexcept { return model_; }
    const std::u16string& title() const noexcept { return model_.title(); }
    HWND handle() const noexcept { return handle_; }
    HICON icon() const noexcept { return icon_; }
    SystemClipboard& clipboard() noexcept { return clipboard_; }

    FormWindow* main_window() const noexcept { return windows_.main(); }

    // Shows the main window, then takes and dispatches messages until it is closed.
    void Run();

    // The loop's handling of one message: the form's own key-down processing first, then
    // translation into characters and dispatch. While a paste waits for the clipboard, the
    // input for the program's windows is translated and kept, to run after it.
    void process(MSG& message);

  private:
    bool ours(HWND window) const noexcept;
    bool take_key_down(const MSG& message, ShiftState shift);
    // A kept message, as process() runs it, with the modifiers held when it came.
    void run(MSG message, ShiftState shift);
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam,
                                      LPARAM lparam) noexcept;
    // Gives the form its window, still hidden.
    void form_created(Form& form) override;

    HINSTANCE instance_;
    HICON icon_ = nullptr;       // shared resource icon: not destroyed
    HICON small_icon_ = nullptr; // the same at the title bar's size
    MessageBoxDialogs dialogs_;
    SystemClipboard clipboard_;
    forms::Application model_;
    HWND handle_ = nullptr;
    UINT taskbar_created_ = 0;
    ShellWindows<FormWindow> windows_{model_, clipboard_.queue()};
};

} // namespace forms::win32
