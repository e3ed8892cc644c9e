// One form as every shell sees it. A shell (a folder beside win32/) turns its native events
// into calls on this view and draws and answers what the view says; every rule lives here:
// - the windowless buttons' press, hover and capture (ButtonSet), fed in client coordinates;
// - the modal state: while a box is up, no input reaches the form (pointer, keys, characters,
//   clicks, default actions), and the buttons read as unavailable;
// - key preview: characters and key-downs go to the form's handlers first;
// - focus and tab order among the form's edit boxes;
// - the layout scaled to a resolution (forms/scaling.h), applied to the controls;
// - the accessible tree: children in reading order, roles, names, values, states, shortcuts,
//   default actions, navigation, and when a box's text is announced (forms/announcements.h).
// Nothing here throws into a shell except where a comment says so; no call blocks.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "forms/accessible_tree.h"
#include "forms/button_set.h"
#include "forms/form.h"
#include "forms/paste_queue.h"
#include "forms/scaling.h"

namespace forms {

enum class AccessibleRole { form, push_button, text };

// What a child (or the form) is now, as assistive technology reads it. Visibility is the
// shell's own: the view knows nothing of a window being shown.
struct AccessibleStates {
    bool pressed = false;     // a button held down with the pointer over it
    bool hot = false;         // a button under the pointer
    bool unavailable = false; // a button while a box is up
    bool focusable = false;
    bool focused = false;
    bool editable = false; // a text the user can edit
    bool operator==(const AccessibleStates&) const = default;
};

// What became of a default action.
enum class ActionResult {
    done,        // the click ran, or was handed to defer_click
    unavailable, // the child has one, but a box is up
    none,        // the child (or the form) has no default action; also an id out of range
};

// Where a character or a key arrives: the form's own window holds the focus, or a control.
enum class KeyTarget { form, control };

class FormView final : public BoxListener {
  public:
    // The form's controls at their layout's bounds; the form must outlive the view. The
    // accessible children are numbered from these bounds, once. One view per form at a time:
    // the view takes the form's announcements over until it goes.
    explicit FormView(Form& form);
    ~FormView();
    FormView(const FormView&) = delete;
    FormView& operator=(const FormView&) = delete;

    Form& form() const noexcept { return form_; }

    // --- What the shell is told. Each must not throw; unset: nothing is told.
    // A button's look changed (hot, pressed): redraw it, report its state.
    std::function<void(int button)> on_button_change;
    // input_blocked() changed: every button's availability changed.
    std::function<void()> on_blocking_change;
    // A box's text is to be announced (once per event that ran an action).
    std::function<void(const Edit& edit)> on_announce;
    // Tab asks for the focus to move to this control.
    std::function<void(Control& control)> on_focus_request;
    // Set: a default action hands the button's index here, and the shell runs
    // click_in_order(index) later (queued as a mouse click is). Unset: it runs at once.
    std::function<void(int button)> defer_click;
    // A press ended with the button up: give the pointer back. Runs before the click, whose
    // handler may open a box.
    std::function<void()> on_capture_end;
    // Where clicks wait while a paste does; we don't own it. Unset: clicks run at once.
    PasteQueue* paste_queue = nullptr;

    // --- Modal boxes. Nested: blocked from the first box_opened() until the matching last
    // box_closed(). on_blocking_change runs at both ends.
    void box_opened() noexcept override;
    void box_closed() noexcept override;
    bool input_blocked() const noexcept { return open_boxes_ > 0; }

    // --- The windowless buttons.
    const ButtonSet& buttons() const noexcept { return buttons_; }
    // The left button went down: true when a press began (the shell then captures the
    // pointer). Nothing begins while a box is up.
    bool pointer_down(int x, int y);
    void pointer_move(int x, int y);
    // The left button came up. A press in progress ends (on_capture_end), and the button it
    // began on is clicked in order (click_in_order) when the pointer came up over it. Returns
    // that button, or ButtonSet::none.
    int pointer_up(int x, int y);
    void pointer_left();
    // The shell lost the capture: the press ends without a click.
    void capture_lost();
    // Clicks the button as a completed mouse click does; false while a box is up or for an
    // index out of range. Failures of the handler go to the error box.
    bool click(int button) noexcept;
    // A click from the pointer or a deferred default action: kept behind a pending paste (it
    // runs after the paste, meeting the click's rules then), otherwise run at once.
    void click_in_order(int button) noexcept;

    // --- Keys. Both return what the focused control should still receive, 0 for nothing:
    // dropped while a box is up; otherwise the form's handlers see it first when the form
    // itself has the focus or the layout asks for key preview.
    char16_t character(char16_t key, KeyTarget target) noexcept;
    // Tab and Shift+Tab (without Ctrl or Alt) move the focus to the next or previous tab
    // stop (on_focus_request) and are always taken.
    KeyCode key_down(KeyCode key, ShiftState shift, KeyTarget target) noexcept;

    // --- Focus. The shell reports where the keyboard focus is.
    // The form's window (control nullptr) or one of its controls took the focus.
    void focus_entered(Control* control) noexcept;
    // The focus left whatever had it in this window.
    void focus_left() noexcept;
    bool has_focus() const noexcept { return has_focus_; }
    // The control with the focus; nullptr when the form itself or nothing has it.
    Control* focused_control() const noexcept { return has_focus_ ? focused_ : nullptr; }
    // Where the focus goes when the window becomes active: the control that last had it,
    // else the first tab stop, else nullptr (the form itself).
    Control* focus_on_activation() const noexcept;
    // The edit box that Tab (backward: Shift+Tab) reaches from the current one, wrapping;
    // from none, the first (the last). nullptr when the form has no tab stop.
    Edit* next_tab_stop(const Control* from, bool backward) const;

    // --- The layout at a resolution.
    // The font height (as the layout gives it, negative for a character height) at ppi.
    int font_height(int ppi) const noexcept;
    // The layout for a font whose "0" is text_height pixels high and whose edit box is
    // edit_height high (forms::scaled_layout); the controls take its bounds. Throws
    // std::bad_alloc only, leaving the controls as they were.
    const ScaledLayout& lay_out(int ppi, int text_height, int edit_height);
    // The last layout applied; the layout's own before any.
    const ScaledLayout& layout() const noexcept { return scaled_; }
    int pixels_per_inch() const noexcept { return ppi_; }

    // --- The accessible tree. Ids: AccessibleTree::self (0) for the form, 1..size().
    const AccessibleTree& tree() const noexcept { return tree_; }
    // False for an id that is neither the form nor a child.
    bool valid(int id) const noexcept { return id == AccessibleTree::self || tree_.control(id); }
    AccessibleRole role(int id) const noexcept;
    // The form: the layout's caption; a child: its accessible name (empty for none).
    std::u16string name(int id) const;
    // An edit box: its text; the form: the text of its first edit box; none for a button.
    std::optional<std::u16string> value(int id) const;
    AccessibleStates states(int id) const noexcept;
    // Where the child is drawn, in client coordinates, as laid out now; the form: its client
    // area. Empty for an id out of range.
    Bounds bounds(int id) const noexcept;
    // The key that acts as the child; empty for none.
    std::u16string shortcut(int id) const;
    bool has_default_action(int id) const noexcept;
    // The road of a click: unavailable while a box is up (the click's own rules apply again
    // when a deferred click runs).
    ActionResult default_action(int id) noexcept;
    int navigate(int from, AccessibleTree::Direction direction) const noexcept {
        return tree_.navigate(from, direction);
    }
    // The child at a point in client coordinates: a button, else an edit box, else self.
    // Points outside the client area are the shell's to refuse.
    int hit_test(int x, int y) const noexcept;
    // The child id of a control of the form; self for any other.
    int id_of(const Control& control) const noexcept { return tree_.id_of(control); }
    // The form's first edit box (the display), nullptr for none.
    Edit* first_edit() const noexcept;

  private:
    void blocking_changed() noexcept;

    Form& form_; // we don't own it
    ButtonSet buttons_;
    AccessibleTree tree_;
    ScaledLayout scaled_;
    int ppi_;
    int open_boxes_ = 0;
    bool has_focus_ = false;
    Control* focused_ = nullptr;      // we don't own it; nullptr: the form itself
    Control* last_focused_ = nullptr; // the last control that had it, for activation
};

} // namespace forms
