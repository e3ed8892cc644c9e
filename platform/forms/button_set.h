// The rules of a form's windowless buttons, kept in one place: which button is under the
// pointer (hot), which one the left button went down on (pressed) and whether the pointer is
// still over it, and when a click runs. The native window feeds it pointer events in client
// coordinates and paints from its queries; the accessible objects describe the buttons from
// the same queries and press them through the same road as the mouse.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "forms/controls.h"

namespace forms {

enum class ButtonState { normal, hot, pressed };

class ButtonSet {
  public:
    static constexpr int none = -1;

    // The form's speed buttons in creation order; the form must outlive the set.
    explicit ButtonSet(Form& form);

    // Buttons are numbered 0 to size() - 1 in the form's creation order.
    int size() const noexcept { return static_cast<int>(buttons_.size()); }
    SpeedButton& button(int index) const noexcept;
    // The index of a button of the set, or none.
    int index_of(const SpeedButton& button) const noexcept;
    const Bounds& bounds(int index) const noexcept { return button(index).bounds(); }
    // The button whose bounds hold the point (right and bottom edges excluded), or none.
    int hit_test(int x, int y) const noexcept;

    // Pressed while the left button is held on it with the pointer over it; hot while the
    // pointer is over it and no other button is held.
    ButtonState state(int index) const noexcept;
    int hot() const noexcept { return hot_; }
    int pressed() const noexcept { return pressed_; }
    // A press is under way: the native window holds the pointer's capture.
    bool capturing() const noexcept { return pressed_ != none; }

    // Called with the index of each button whose state() changed, after the change (to
    // redraw it and announce it). Must not throw.
    std::function<void(int index)> on_state_change;

    // The left button went down at the point. Returns true when a press began (the caller
    // then captures the pointer); nothing begins off the buttons or while input is blocked.
    bool press(int x, int y, bool blocked);
    // The pointer moved to the point, which may lie outside the window while captured.
    void move(int x, int y);
    // The left button came up at the point. Returns the button to click (released over the
    // one it went down on), or none. The caller ends the capture first, then calls click().
    int release(int x, int y);
    // The pointer left the window.
    void leave();
    // The capture was taken away: the press ends without a click.
    void cancel_press();

    // Runs the button's click as a completed mouse click does, unless input is blocked (a
    // box is up). Failures of the handler go to the error box. Returns whether it ran.
    bool click(int index, bool blocked) noexcept;

  private:
    // Applies a change of hot or pressed and reports the buttons whose state changed.
    template <class Change> void update(Change&& change);

    Form& form_;                        // we don't own it
    std::vector<SpeedButton*> buttons_; // we don't own them: the form does
    int hot_ = none;
    int pressed_ = none;
    bool pressed_inside_ = false;
};

} // namespace forms
