/*
 * Builds a form's controls from layout entries and runs its event handlers. The entry points hand
 * their work to run_event, which opens an announcement dispatch and sends an exception to the
 * application's error box instead of the caller. Callbacks installed on the controls report writes
 * and clicks to the same announcements_ object, which holds them back until the outermost dispatch
 * ends.
 */
#include "forms/form.h"

#include <stdexcept>
#include <string>

namespace forms {

Form::Form(Application& application, const Layout& layout)
    : application_(application), layout_(layout) {}

void layout_binding_error(std::string_view what) {
    throw std::logic_error("layout does not match its form class: " + std::string(what));
}

Control& Form::add_control(const ControlSpec& item) {
    std::unique_ptr<Control> control;
    if (item.kind == ControlKind::edit) {
        auto edit = std::make_unique<Edit>(*this, std::u16string(item.name), item.bounds,
                                           application_.clipboard());
        edit->set_text(std::u16string(item.caption));
        edit->tab_stop = item.tab_stop;
        edit->tab_order = item.tab_order;
        // Installed after set_text above, so the initial caption does not count as a write. The
        // raw pointer stays good when the unique_ptr is moved, since the box itself does not move.
        edit->on_written = [this, written = edit.get()] { announcements_.written(*written); };
        announcements_.add(*edit);
        control = std::move(edit);
    } else {
        auto button = std::make_unique<SpeedButton>(*this, std::u16string(item.name), item.bounds);
        button->caption = item.caption;
        button->on_click_begins = [this] { announcements_.taken(); };
        control = std::move(button);
    }
    // A button without a name of its own is read by its caption.
    const bool by_caption = item.accessible_name.empty() && item.kind == ControlKind::speed_button;
    control->accessible_name = by_caption ? item.caption : item.accessible_name;
    control->keyboard_shortcut = item.keyboard_shortcut;
    controls_.push_back(std::move(control));
    // The control lives on the heap, so this reference survives later growth of controls_.
    return *controls_.back();
}

template <class Body> void Form::run_event(Body&& body) noexcept {
    // The error box of a failure comes up before the display is announced.
    const Announcements::Dispatch dispatch(announcements_);
    try {
        body();
    } catch (...) {
        application_.ShowException(std::current_exception());
    }
}

void Form::create_event() noexcept {
    run_event([this] {
        if (OnCreate) {
            OnCreate(this);
        }
    });
}

void Form::click_event(SpeedButton& button) noexcept {
    run_event([&button] { button.Click(); });
}

char16_t Form::key_press_event(char16_t key) noexcept {
    // Stays 0 if the handler throws, because the assignment after the call is then skipped.
    char16_t result = 0;
    run_event([&] {
        if (OnKeyPress) {
            OnKeyPress(this, key);
        }
        result = key;
    });
    return result;
}

KeyCode Form::key_down_event(KeyCode key, ShiftState shift) noexcept {
    KeyCode result = 0;
    run_event([&] {
        if (OnKeyDown) {
            OnKeyDown(this, key, shift);
        }
        // Read after the handler, which takes key by reference and may have changed it; without a
        // handler the key comes back as it was.
        result = key;
    });
    return result;
}

} // namespace forms
