// The application service: its title, its main form, the two boxes that report to the user,
// the clipboard, and the views that a box blocks while it is up. The boxes go through Dialogs
// so that tests and headless tools can record them; the clipboard is the system's in the
// window and one of their own headless.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forms/box_listener.h"
#include "forms/clipboard.h"
#include "forms/controls.h"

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

// What a shell does with each form that the application creates: gives it a native window,
// still hidden. A failure propagates from CreateForm; the form stays the application's.
class FormHost {
  public:
    virtual ~FormHost() = default;
    virtual void form_created(Form& form) = 0;
};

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
    // The shell that gives each form created from now on its window; nullptr (headless) for
    // none. We don't own it.
    void set_host(FormHost* host) noexcept { host_ = host; }

    // Nothing is left to prepare after construction; kept for the start-up order.
    void Initialize() noexcept {}
    bool MainFormOnTaskBar = false;

    // Constructs the form, runs its creation handler, makes the first form created the main
    // form, then has the host give it its window. The application owns its forms. F derives
    // from Form.
    template <class F> F& CreateForm() {
        auto form = std::make_unique<F>(*this);
        F& created = *form;
        forms_.push_back(std::move(form));
        created.create_event();
        if (!main_form_) {
            main_form_ = &created;
        }
        if (host_) {
            host_->form_created(created);
        }
        return created;
    }
    Form* main_form() const noexcept { return main_form_; }

    // The views that a box blocks, every window's of every form: each joins while its window
    // exists (one that joins while boxes are up is blocked at once) and leaves before it goes.
    // We don't own them.
    void join(BoxListener& view);
    void leave(BoxListener& view) noexcept;
    // A box came up, or went: the shell's boxes say so, and every view joined hears it.
    void box_opened() noexcept;
    void box_closed() noexcept;

    void ShowMessage(const std::u16string& text);
    // Shows the failure in the error box. Never throws.
    void ShowException(const std::exception_ptr& failure) noexcept;

  private:
    std::u16string title_;
    Dialogs* dialogs_;     // we don't own it
    Clipboard* clipboard_; // we don't own it
    FormHost* host_ = nullptr;
    // The forms, as the objects they are: destroyed in reverse order of creation.
    std::vector<std::unique_ptr<Object>> forms_;
    Form* main_form_ = nullptr;
    std::vector<BoxListener*> views_; // we don't own them
    int open_boxes_ = 0;
};

// A program's start-up, the same on every shell: makes the shell's application from the
// arguments, creates the main form F (main_form points to it meanwhile) with its task-bar
// entry, and runs the shell's loop until its window is closed. Shell has model() and Run().
// False when the system gives the program no window: the caller says so where it can (there
// is no window to show it in). Never throws.
template <class Shell, class F, class... Arguments>
bool run_application(F*& main_form, Arguments&&... arguments) noexcept {
    try {
        Shell shell(std::forward<Arguments>(arguments)...);
        Application& Application = shell.model();
        Application.Initialize();
        Application.MainFormOnTaskBar = true;
        main_form = &Application.CreateForm<F>();
        shell.Run();
        main_form = nullptr;
    } catch (...) {
        main_form = nullptr;
        return false;
    }
    return true;
}

// How a shell writes the title's letters.
struct TitleCase {
    // The first character in upper case when it is one of a to z.
    bool capital_first = false;
    // Puts the characters of title from index from on in lower case, as the system does;
    // nullptr: A to Z alone. Must not throw.
    void (*lower_case)(std::u16string& title, std::size_t from) = nullptr;
};

// Derives the title from a module path (Windows' or a POSIX one): the name after the last
// backslash or slash, cut before its first ".", its other characters than the first in lower
// case, and the first one as letters says.
std::u16string title_from_module_path(std::u16string_view path, TitleCase letters = {});

} // namespace forms
