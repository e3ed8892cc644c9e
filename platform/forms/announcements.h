// When the text of a form's edit boxes is announced to assistive technology, so that a user
// hears that each press of a key or a button was taken. The dispatch of an event (a click, a
// character, a default action) that runs an action, a button's click or a write of a box,
// ends with each box of the form heard once (and any other box written in it), with the text
// that it shows then: a handler that clears the display and then writes a digit is heard
// once, with the digit, and one that writes nothing is heard with the text as it was. A
// dispatch without an action (a character that no key maps) is not heard. A write outside any
// dispatch is announced at once.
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

    // A box of the form: heard at the end of every dispatch that runs an action. It must
    // outlive this object.
    void add(const Edit& edit);

    // The box was written, also with the text that it held. Never throws.
    void written(const Edit& edit) noexcept;
    // An action runs (a button's click): the current dispatch ends with every box of the form
    // heard. Outside any dispatch nothing is heard. Never throws.
    void taken() noexcept;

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
    bool taken_ = false;              // in the dispatch under way
    std::vector<const Edit*> boxes_;  // the form's, in order; we don't own them
    std::vector<const Edit*> marked_; // written, none of boxes_; we don't own them
};

} // namespace forms
