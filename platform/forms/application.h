// The application service: its title, its main form, the two boxes that report to the user
// and the clipboard. The boxes go through Dialogs so that tests and headless tools can record
// them; the clipboard is the system's in the window and one of their own headless.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "forms/clipboard.h"

namespace forms {

class Form;

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Modal box with the title as caption, no icon, one OK button.
    virtual void show_message(const std::u16string& title, const std::u16string& text) = 0;
    // Modal box with the title as caption, the error icon, one OK button.
    virtual void show_error(const std::u16string& title, const std::u16string& text) = 0;
};

// The error box's text: the message with "." added when its last code unit is above ".".
std::u16string error_box_text(const std::u16string& message);

// The message of any failure, as the error box quotes it.
std::u16string failure_message(const std::exception_ptr& failure);

class Application {
  public:
    Application(std::u16string title, Dialogs& dialogs, Clipboard& clipboard);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    const std::u16string& title() const noexcept { return title_; }
    Dialogs& dialogs() const noexcept { return *dialogs_; }
    void set_dialogs(Dialogs& dialogs) noexcept { dialogs_ = &dialogs; }
    Clipboard& clipboard() const noexcept { return *clipboard_; }

    bool MainFormOnTaskBar = false;

    // Constructs the form, runs its creation handler, and makes the first form created the
    // main form. The application owns its forms.
    template <class F> F& CreateForm() {
        auto form = std::make_unique<F>(*this);
        F& result = *form;
        adopt(std::move(form));
        return result;
    }
    Form* main_form() const noexcept { return main_form_; }

    void ShowMessage(const std::u16string& text);
    // Shows the failure in the error box. Never throws.
    void ShowException(const std::exception_ptr& failure) noexcept;

  private:
    void adopt(std::unique_ptr<Form> form);

    std::u16string title_;
    Dialogs* dialogs_;     // we don't own it
    Clipboard* clipboard_; // we don't own it
    std::vector<std::unique_ptr<Form>> forms_;
    Form* main_form_ = nullptr;
};

// Derives the title from a module path (Windows' or a POSIX one): the name after the last
// backslash or slash, cut before its first ".", its first character kept and the others in
// lower case.
std::u16string title_from_module_path(std::u16string_view path);

} // namespace forms
