/*
 * Translates a shell's pointer, key, focus and box events into calls on the form, and answers its
 * questions about the accessible children. A count of open boxes decides whether presses, clicks
 * and keys get through; focus reports are taken either way. A mouse click travels from
 * pointer_down through pointer_up and click_in_order to click, waiting in the paste queue if that
 * keeps it. The accessible queries turn an id into a control through tree_, then read the control,
 * buttons_ or the focus fields, so they answer for the present state.
 */
#include "forms/form_view.h"

#include <algorithm>
#include <vector>

namespace forms {

FormView::FormView(Form& form)
    : form_(form), buttons_(form), tree_(form.controls()),
      ppi_(form.layout().settings.pixels_per_inch) {
    const FormSettings& settings = form.layout().settings;
    scaled_ = scaled_layout(form.layout(), settings.text_height, settings.text_height);
    // The shell's callback is looked up at each change, so it may be set or replaced after
    // construction.
    buttons_.on_state_change = [this](int index) {
        if (on_button_change) {
            on_button_change(index);
        }
    };
    form.announcements().announce = [this](const Edit& edit) {
        if (on_announce) {
            on_announce(edit);
        }
    };
}

FormView::~FormView() {
    // The hook holds this view's address and the form lives on, so a later announcement would
    // otherwise call into a destroyed view.
    form_.announcements().announce = nullptr;
}

void FormView::blocking_changed() noexcept {
    if (on_blocking_change) {
        on_blocking_change();
    }
}

void FormView::box_opened() noexcept {
    if (++open_boxes_ == 1) {
        blocking_changed();
    }
}

void FormView::box_closed() noexcept {
    // A close without an open leaves the count at 0 and tells nothing. Two nested boxes count 1,
    // 2, 1, 0, and only the first and last steps are told.
    if (open_boxes_ > 0 && --open_boxes_ == 0) {
        blocking_changed();
    }
}

bool FormView::pointer_down(int x, int y) {
    return buttons_.press(x, y, input_blocked());
}

void FormView::pointer_move(int x, int y) {
    buttons_.move(x, y);
}

int FormView::pointer_up(int x, int y) {
    if (!buttons_.capturing()) {
        return ButtonSet::none;
    }
    // The press is settled first and the capture given back second, even when the pointer came up
    // elsewhere and no click follows.
    const int clicked = buttons_.release(x, y);
    if (on_capture_end) {
        on_capture_end();
    }
    if (clicked != ButtonSet::none) {
        click_in_order(clicked);
    }
    // Tells which button was hit, not that its handler ran: the click may still be waiting in the
    // queue, or have been refused.
    return clicked;
}

void FormView::pointer_left() {
    buttons_.leave();
}

void FormView::capture_lost() {
    buttons_.cancel_press();
}

bool FormView::click(int button) noexcept {
    // The block is read when the click runs, so a queued click is refused if a box has opened in
    // the meantime.
    return buttons_.click(button, input_blocked());
}

void FormView::click_in_order(int button) noexcept {
    // Small enough for the function's own storage: keeping it allocates nothing.
    if (!paste_queue || !paste_queue->keep([this, button] { click(button); })) {
        click(button);
    }
}

char16_t FormView::character(char16_t key, KeyTarget target) noexcept {
    if (input_blocked()) {
        return 0;
    }
    if (target == KeyTarget::control && !form_.layout().settings.key_preview) {
        return key;
    }
    return form_.key_press_event(key);
}

KeyCode FormView::key_down(KeyCode key, ShiftState shift, KeyTarget target) noexcept {
    if (input_blocked()) {
        return 0;
    }
    // Taken before the key preview test, so the form's key handler doesn't see these Tabs. With
    // Ctrl or Alt held, Tab goes on below like other keys.
    if (key == keys::tab && !shift.control && !shift.alt) {
        Edit* next = nullptr;
        try {
            next = next_tab_stop(focused_control(), shift.shift);
        } catch (...) {
            // No room to sort the stops: the focus stays where it is.
        }
        if (next && on_focus_request) {
            on_focus_request(*next);
        }
        // Swallowed even when there is no stop to move to.
        return 0;
    }
    if (target == KeyTarget::control && !form_.layout().settings.key_preview) {
        return key;
    }
    return form_.key_down_event(key, shift);
}

void FormView::focus_entered(Control* control) noexcept {
    has_focus_ = true;
    focused_ = control;
    // A null control is not recorded, and focus_left() doesn't clear the record either, so
    // activation can return to the edit box used before.
    if (control) {
        last_focused_ = control;
    }
}

void FormView::focus_left() noexcept {
    has_focus_ = false;
    focused_ = nullptr;
}

Control* FormView::focus_on_activation() const noexcept {
    if (last_focused_) {
        return last_focused_;
    }
    try {
        return next_tab_stop(nullptr, false);
    } catch (...) {
        return nullptr;
    }
}

Edit* FormView::next_tab_stop(const Control* from, bool backward) const {
    std::vector<Edit*> stops;
    for (const auto& control : form_.controls()) {
        auto* edit = dynamic_cast<Edit*>(control.get());
        if (edit && edit->tab_stop) {
            stops.push_back(edit);
        }
    }
    if (stops.empty()) {
        return nullptr;
    }
    // Stable, so boxes with equal tab_order keep the order of the form's controls.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Edit* a, const Edit* b) { return a->tab_order < b->tab_order; });
    const auto current = std::find(stops.begin(), stops.end(), from);
    if (current == stops.end()) {
        return backward ? stops.back() : stops.front();
    }
    const auto index = static_cast<std::size_t>(current - stops.begin());
    // The size is added before subtracting because the index is unsigned. With three stops, going
    // back from 0 gives (0 + 3 - 1) % 3 = 2, and going forward from 2 gives 3 % 3 = 0.
    return stops[backward ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size()];
}

int FormView::font_height(int ppi) const noexcept {
    const FormSettings& settings = form_.layout().settings;
    return scaled_font_height(settings.font.height, ppi, settings.pixels_per_inch);
}

const ScaledLayout& FormView::lay_out(int ppi, int text_height, int edit_height) {
    // Built aside, so a failed allocation leaves the bounds, scaled_ and ppi_ untouched.
    ScaledLayout next = scaled_layout(form_.layout(), text_height, edit_height);
    const auto controls = form_.controls();
    // Controls and scaled bounds are paired by index, which relies on the form creating its
    // controls in layout order.
    for (std::size_t i = 0; i < controls.size() && i < next.controls.size(); ++i) {
        controls[i]->set_bounds(next.controls[i]);
    }
    scaled_ = std::move(next);
    ppi_ = ppi;
    return scaled_;
}

AccessibleRole FormView::role(int id) const noexcept {
    const Control* control = tree_.control(id);
    // An id out of range also reads as the form; valid() tells the two apart.
    if (!control) {
        return AccessibleRole::form;
    }
    return dynamic_cast<const SpeedButton*>(control) ? AccessibleRole::push_button
                                                     : AccessibleRole::text;
}

std::u16string FormView::name(int id) const {
    const Control* control = tree_.control(id);
    if (control) {
        return control->accessible_name;
    }
    return id == AccessibleTree::self ? std::u16string(form_.layout().settings.caption)
                                      : std::u16string();
}

Edit* FormView::first_edit() const noexcept {
    for (const auto& control : form_.controls()) {
        if (auto* edit = dynamic_cast<Edit*>(control.get())) {
            return edit;
        }
    }
    return nullptr;
}

std::optional<std::u16string> FormView::value(int id) const {
    const Edit* edit =
        id == AccessibleTree::self ? first_edit() : dynamic_cast<const Edit*>(tree_.control(id));
    // Casting a null control gives null, so a button and an id out of range both end here. An
    // empty edit box yields an empty string instead.
    if (!edit) {
        return std::nullopt;
    }
    return edit->text();
}

AccessibleStates FormView::states(int id) const noexcept {
    AccessibleStates result;
    const Control* control = tree_.control(id);
    if (!control) {
        if (id == AccessibleTree::self) {
            result.focusable = true;
            result.focused = has_focus_ && !focused_;
        }
        return result;
    }
    if (const auto* button = dynamic_cast<const SpeedButton*>(control)) {
        // The state is a single value, so hot and pressed are never both set: a pressed button
        // doesn't read as hot.
        const ButtonState state = buttons_.state(buttons_.index_of(*button));
        result.hot = state == ButtonState::hot;
        result.pressed = state == ButtonState::pressed;
        result.unavailable = input_blocked();
    } else {
        result.focusable = true;
        result.editable = true;
        result.focused = has_focus_ && focused_ == control;
    }
    return result;
}

Bounds FormView::bounds(int id) const noexcept {
    if (const Control* control = tree_.control(id)) {
        return control->bounds();
    }
    if (id == AccessibleTree::self) {
        return {0, 0, scaled_.client_width, scaled_.client_height};
    }
    return {};
}

std::u16string FormView::shortcut(int id) const {
    const Control* control = tree_.control(id);
    return control ? control->keyboard_shortcut : std::u16string();
}

bool FormView::has_default_action(int id) const noexcept {
    return dynamic_cast<const SpeedButton*>(tree_.control(id)) != nullptr;
}

ActionResult FormView::default_action(int id) noexcept {
    const auto* button = dynamic_cast<const SpeedButton*>(tree_.control(id));
    // Tested before the block, so a child without an action answers none even while a box is up.
    if (!button) {
        return ActionResult::none;
    }
    if (input_blocked()) {
        return ActionResult::unavailable;
    }
    const int index = buttons_.index_of(*button);
    // With a deferred click, done is answered before the handler has run, so it says nothing of
    // the outcome.
    if (defer_click) {
        defer_click(index);
    } else {
        click_in_order(index);
    }
    return ActionResult::done;
}

int FormView::hit_test(int x, int y) const noexcept {
    const int button = buttons_.hit_test(x, y);
    if (button != ButtonSet::none) {
        return tree_.id_of(buttons_.button(button));
    }
    for (const auto& control : form_.controls()) {
        const Bounds& b = control->bounds();
        // The right and bottom edges are excluded: left 10 and width 20 cover 10 to 29, so boxes
        // that touch share no pixel.
        if (dynamic_cast<const Edit*>(control.get()) && x >= b.left && x < b.left + b.width &&
            y >= b.top && y < b.top + b.height) {
            return tree_.id_of(*control);
        }
    }
    return AccessibleTree::self;
}

} // namespace forms
