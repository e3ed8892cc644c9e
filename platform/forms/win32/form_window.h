// Win32 shell, form window. Implements:
// - the native window of a Form: frame, client size and layout at the screen's resolution;
// - pointer, key and focus events turned into calls on the form's FormView;
// - the windowless buttons drawn from the view's state (button_painter).
//
// The native window of a Form, translating for its FormView: the fixed frame, the font and
// the layout at its monitor's resolution (again whenever that changes), the windowless speed
// buttons (pointer messages handed to the view, painted from its state), the accessible object
// of its client area, keys and focus reported to the view, and the centring at first show.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "forms/construction_guard.h"
#include "forms/form.h"
#include "forms/form_view.h"
#include "forms/win32/button_painter.h"
#include "forms/win32/entry_peer.h"

namespace forms::win32 {

class FormAccessible;

class FormWindow final : public FailureReporter {
  public:
    // Lays the form out at the screen's resolution, then creates its window and the windows
    // of its edit boxes, hidden; laid out again at its monitor's resolution if that differs.
    // When the monitor's resolution changes (WM_DPICHANGED), the font, the controls, the faces
    // and the frame are laid out again, from the layout itself. icon and small_icon: the
    // class's, for the task bar and the title bar; we don't own them. main_form: closing the
    // window ends the message loop. on_task_bar: the window carries the program's task-bar
    // button. Throws std::runtime_error when a window cannot be created, having destroyed
    // what it had made.
    FormWindow(Form& form, HINSTANCE instance, HICON icon, HICON small_icon, bool main_form,
               bool on_task_bar);
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    Form& form() const noexcept { return form_; }
    // The portable view that every rule of the window is asked of.
    FormView& view() noexcept { return view_; }
    const FormView& view() const noexcept { return view_; }
    HWND handle() const noexcept { return handle_; }
    HFONT font() const noexcept { return font_; }
    // Resolution and text height of "0" that the layout was scaled for.
    int pixels_per_inch() const noexcept { return view_.pixels_per_inch(); }
    int text_height() const noexcept { return text_height_; }
    bool themed() const noexcept { return painter_.themed(); }

    // Centres the window on the virtual desktop, the first time only, then shows and
    // activates it.
    void show();

    // True for a message that the window's key-down processing takes for itself: Tab and
    // Shift+Tab, for focus navigation, every key that the form's key-down handler consumes
    // (the key preview, for the window and its display alike), and every key while a box is
    // up. The loop then neither translates nor dispatches it, so the focused control never
    // sees it. shift: the modifiers held when the key came.
    bool take_key_down(const MSG& message, ShiftState shift);

    bool input_blocked() const noexcept { return view_.input_blocked(); }
    // Shows a failure of the native layer itself in the error box. Never throws.
    void report_failure() noexcept override;

    ButtonState button_state(const SpeedButton& button) const noexcept {
        return view_.buttons().state(view_.buttons().index_of(button));
    }
    // The native window of an edit box of the form; nullptr when it has none.
    HWND edit_handle(const Edit& edit) const noexcept;

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam,
                                      LPARAM lparam) noexcept;
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);

    // Destroys the window with its children, then the edit peers and the font; also on a
    // window only partly built.
    void release() noexcept;
    friend class ConstructionGuard<FormWindow>;
    // Lays the form out at the resolution: font, client size, every control's bounds, and
    // the edit boxes' windows when they exist.
    void lay_out(int ppi);
    // Sizes the window so that its client area is the layout's; moved to top_left if given.
    void fit_frame(const POINT* top_left) noexcept;
    // The window's outer size when laid out at the resolution.
    SIZE outer_size_at(int ppi) const;
    void change_resolution(int ppi, const RECT* suggested);
    void paint(HDC dc, const RECT& area);
    RECT button_rect(int index) const noexcept;
    void button_changed(int index) noexcept;
    void blocking_changed() noexcept;
    // Clicks the button as the mouse does, once the messages queued so far are handled (so
    // that a caller from another program never waits for a box to close).
    void post_click(int button) noexcept;
    void track_leave() noexcept;
    void on_left_button_down(LPARAM point);
    void on_mouse_move(LPARAM point);
    void announce(const Edit& edit) noexcept;
    LRESULT answer_object_request(WPARAM wparam, LPARAM lparam);
    void renew_look() noexcept;

    Form& form_; // we don't own it
    HWND handle_ = nullptr;
    HFONT font_ = nullptr;
    DWORD style_ = 0;
    DWORD ex_style_ = 0;
    int text_height_ = 0;
    FormView view_;
    std::vector<std::unique_ptr<EntryPeer>> edits_;
    ButtonPainter painter_;
    // Made at the first request of a client; counted: COM holds it as long as clients do.
    FormAccessible* accessible_ = nullptr;

    bool tracking_leave_ = false;
    bool main_form_;
    bool shown_ = false;
    bool destroying_ = false; // by our destructor, not by a request to close
};

} // namespace forms::win32
