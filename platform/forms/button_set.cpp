/*
 * Tracks the hot and pressed buttons of a form from pointer events and derives each button's look
 * from them. The event methods change those fields through update(), which compares states before
 * and after and reports the differences. A mouse click takes press(), release() and then click()
 * with the index that release() returned.
 */
#include "forms/button_set.h"

#include <algorithm>

#include "forms/form.h"

namespace forms {

ButtonSet::ButtonSet(Form& form) : form_(form) {
    for (const auto& control : form.controls()) {
        if (auto* button = dynamic_cast<SpeedButton*>(control.get())) {
            buttons_.push_back(button);
        }
    }
}

// The index isn't checked, so none must be filtered out before this call.
SpeedButton& ButtonSet::button(int index) const noexcept {
    return *buttons_[static_cast<std::size_t>(index)];
}

int ButtonSet::index_of(const SpeedButton& button) const noexcept {
    const auto found = std::find(buttons_.begin(), buttons_.end(), &button);
    return found == buttons_.end() ? none : static_cast<int>(found - buttons_.begin());
}

// Where buttons overlap, the one created first wins.
int ButtonSet::hit_test(int x, int y) const noexcept {
    for (int i = 0; i < size(); ++i) {
        const Bounds& b = bounds(i);
        if (x >= b.left && x < b.left + b.width && y >= b.top && y < b.top + b.height) {
            return i;
        }
    }
    return none;
}

ButtonState ButtonSet::state(int index) const noexcept {
    if (index == none) {
        return ButtonState::normal;
    }
    if (index == pressed_ && pressed_inside_) {
        return ButtonState::pressed;
    }
    // While one button is held, another under the pointer stays normal.
    if (index == hot_ && (pressed_ == none || pressed_ == index)) {
        return ButtonState::hot;
    }
    return ButtonState::normal;
}

// Takes the old states before the change runs, as state() only knows the current fields. Dragging
// from held button 2 onto 3 gives candidates 2, 2, 3, 2: button 2 goes from pressed to normal and
// is reported once, while 3 becomes hot_ but stays normal and isn't reported.
template <class Change> void ButtonSet::update(Change&& change) {
    // Only a button that was or becomes hot or pressed can change its state; any other was
    // and stays normal.
    const int old_hot = hot_;
    const int old_pressed = pressed_;
    const ButtonState was_hot = state(old_hot);
    const ButtonState was_pressed = state(old_pressed);
    change();
    const int candidates[4] = {old_hot, old_pressed, hot_, pressed_};
    for (int i = 0; i < 4; ++i) {
        const int index = candidates[i];
        // Skips an index already met earlier in the array, so no button is reported twice.
        if (index == none || std::find(candidates, candidates + i, index) != candidates + i) {
            continue;
        }
        const ButtonState was = index == old_hot       ? was_hot
                                : index == old_pressed ? was_pressed
                                                       : ButtonState::normal;
        if (state(index) != was && on_state_change) {
            on_state_change(index);
        }
    }
}

bool ButtonSet::press(int x, int y, bool blocked) {
    const int index = hit_test(x, y);
    if (index == none || blocked) {
        return false;
    }
    update([&] {
        hot_ = index;
        pressed_ = index;
        pressed_inside_ = true;
    });
    return true;
}

void ButtonSet::move(int x, int y) {
    const int index = hit_test(x, y);
    update([&] {
        hot_ = index;
        if (pressed_ != none) {
            // The press survives leaving the button, so coming back shows it pressed again.
            pressed_inside_ = index == pressed_;
        }
    });
}

int ButtonSet::release(int x, int y) {
    if (pressed_ == none) {
        return none;
    }
    const int index = hit_test(x, y);
    // Decided before update(), which clears pressed_.
    const int clicked = index == pressed_ ? index : none;
    update([&] {
        pressed_ = none;
        pressed_inside_ = false;
        hot_ = index;
    });
    return clicked;
}

void ButtonSet::leave() {
    update([&] { hot_ = none; });
}

void ButtonSet::cancel_press() {
    // hot_ is kept, so a button still under the pointer falls back to hot.
    update([&] {
        pressed_ = none;
        pressed_inside_ = false;
    });
}

bool ButtonSet::click(int index, bool blocked) noexcept {
    // The range check also turns away none, so a release() off the button runs nothing. pressed_
    // plays no part here, which lets a click run without a mouse press.
    if (blocked || index < 0 || index >= size()) {
        return false;
    }
    form_.click_event(button(index));
    return true;
}

} // namespace forms
