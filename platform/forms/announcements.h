// When the text of a form's edit boxes is announced to assistive technology. Every write of a
// box marks it, also one that leaves its text as it was (hearing the text again tells that the
// key was taken). A write during the dispatch of an event (a click, a character, a default
// action) waits for that dispatch to end, which announces each marked box once, with the text
// that it shows then: a handler that clears the display and then writes a digit is heard once,
// with the digit. A write outside any dispatch is announced at once.
#pragma once

#include <functional>
#include <vector>

#include "forms/controls.h"

namespace forms {

class Announcements {
  public:
    // Raises the announcement of a box (the native layer); must not throw. Unset: nothing
    // is announced.
    std::function<void(const Edit& edit)> announce;

    // The box was written. Never throws.
    void written(const Edit& edit) noexcept;

    // The dispatch of one event, for as long as this lives. A dispatch that begins inside
    // another (a handler that runs an event's entry point) ends with the outermost one.
    class Dispatch {
      public:
        explicit Dispatch(Announcements& announcements) noexcept;
        ~Dispatch();
        Dispatch(const Dispatch&) = delete;
        Dispatch& operator=(const Dispatch&) = delete;

      private:
        Announcements& announcements_; // we don't own it
    };

  private:
    void dispatch_ends() noexcept;
    bool marked(const Edit& edit) const noexcept;
    void raise(const Edit& edit) const noexcept;

    int depth_ = 0;
    std::vector<const Edit*> marked_; // in the order of their first write; we don't own them
};

} // namespace forms
