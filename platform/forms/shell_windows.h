// A shell's native windows for its forms, and its paste queue, tied to the application the
// same way on every shell:
// - each window's view joins the application's boxes while the window lives, and its clicks
//   wait behind the queue's pastes;
// - the queue joins too (a box drops what it keeps), and its failures go to the error box;
// - at the end, kept input is dropped before any window goes.
// Window has form() and view() (a FormView); the main window is the main form's.
#pragma once

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "forms/application.h"
#include "forms/form_view.h"
#include "forms/paste_queue.h"

namespace forms {

template <class Window> class ShellWindows {
  public:
    // Both must outlive the list. Throws std::bad_alloc only.
    ShellWindows(Application& application, PasteQueue& queue)
        : application_(application), queue_(queue) {
        application_.join(queue_);
        queue_.on_failure = [this](std::exception_ptr failure) {
            application_.ShowException(failure);
        };
    }
    ~ShellWindows() { clear(); }
    ShellWindows(const ShellWindows&) = delete;
    ShellWindows& operator=(const ShellWindows&) = delete;

    // Makes a form's window from the arguments and joins its view. Throws what making the
    // window throws, or std::bad_alloc, leaving the list as it was.
    template <class... Arguments> Window& add(Arguments&&... arguments) {
        windows_.reserve(windows_.size() + 1);
        auto window = std::make_unique<Window>(std::forward<Arguments>(arguments)...);
        application_.join(window->view());
        window->view().paste_queue = &queue_;
        windows_.push_back(std::move(window)); // room reserved: cannot throw
        return *windows_.back();
    }

    // The main form's window; nullptr until it is made.
    Window* main() const noexcept {
        for (const auto& window : windows_) {
            if (&window->form() == application_.main_form()) {
                return window.get();
            }
        }
        return nullptr;
    }

    bool empty() const noexcept { return windows_.empty(); }
    auto begin() const noexcept { return windows_.begin(); }
    auto end() const noexcept { return windows_.end(); }

    // The queue lets go of the application and drops its kept input, then every view leaves
    // and the windows go, in the order made. For the shell's end: nothing is added after.
    void clear() noexcept {
        application_.leave(queue_);
        queue_.drop_kept();
        queue_.on_failure = nullptr;
        for (const auto& window : windows_) {
            application_.leave(window->view());
        }
        windows_.clear();
    }

  private:
    Application& application_; // we don't own it
    PasteQueue& queue_;        // we don't own it
    std::vector<std::unique_ptr<Window>> windows_;
};

} // namespace forms
