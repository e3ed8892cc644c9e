/*
 * Hosts one form in a top-level window. Window messages pass through procedure and handle_message
 * to view_, which decides what they mean; the callbacks set on view_ turn its decisions into
 * repainting, focus moves, posted clicks, capture release and accessibility events. Buttons are
 * painted here from view_'s states, while an Edit gets a peer in edits_. handle_ is set at
 * WM_NCCREATE and cleared at WM_NCDESTROY, so a null handle_ means that there is no window.
 * lay_out sets font and layout for a resolution but leaves the window's size alone, so fit_frame
 * has to follow it.
 */
#include "forms/win32/form_window.h"

#include <windowsx.h>

#include <stdexcept>
#include <string>

#include "forms/scaling.h"
#include "forms/win32/accessible.h"
#include "forms/win32/resolution.h"
#include "forms/win32/typeface.h"
#include "forms/win32/wide.h"
#include "forms/win32/window_binding.h"

namespace forms::win32 {
namespace {

// Posted by an accessible object's default action: wparam is the button's index.
constexpr UINT click_button_message = WM_APP + 0x100;

// Copies each unit on its own, without decoding multi-byte characters.
std::u16string class_name_of(const Layout& layout) {
    return std::u16string(layout.class_name.begin(), layout.class_name.end());
}

void register_class(HINSTANCE instance, const std::u16string& name, HICON icon, HICON small_icon,
                    bool button_face, WNDPROC procedure) {
    WNDCLASSEXW window_class{};
    // No CS_DBLCLKS: the second click of a double-click is a click of its own.
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.hIcon = icon;
    window_class.hIconSm = small_icon;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system brush: it is shared and must not be deleted.
    window_class.hbrBackground = GetSysColorBrush(button_face ? COLOR_BTNFACE : COLOR_WINDOW);
    window_class.lpszClassName = wide(name);
    register_window_class(window_class, "The window class could not be registered");
}

} // namespace

// The order counts: the layout gives the client size from which the window is made, only the
// window tells which monitor's resolution applies, and the peers need both the window and the
// final font.
FormWindow::FormWindow(Form& form, HINSTANCE instance, HICON icon, HICON small_icon, bool main_form,
                       bool on_task_bar)
    : form_(form), view_(form), main_form_(main_form) {
    // A failure destroys what was made, so that no window keeps a pointer to us and the font
    // does not leak.
    ConstructionGuard guard(*this);
    const FormSettings& settings = form.layout().settings;
    const std::u16string class_name = class_name_of(form.layout());
    register_class(instance, class_name, icon, small_icon, settings.button_face_colour, &procedure);
    // No font is held yet, so lay_out accepts a face without one here instead of throwing.
    lay_out(system_resolution());

    // WS_CLIPCHILDREN keeps the form's own painting, background included, off the edit children.
    style_ = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    if (!settings.system_menu_only) {
        style_ |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    }
    if (!settings.fixed_single_border) {
        style_ |= WS_THICKFRAME;
    }
    ex_style_ = on_task_bar ? WS_EX_APPWINDOW : 0;
    const SIZE outer = outer_size(view_.layout().client_width, view_.layout().client_height, style_,
                                  ex_style_, view_.pixels_per_inch());
    const std::u16string caption(settings.caption);
    // The stored position is 0, 0 until the first show centres the window.
    CreateWindowExW(ex_style_, wide(class_name), wide(caption), style_, 0, 0, outer.cx, outer.cy,
                    nullptr, nullptr, instance, this);
    // procedure has set handle_ from the this passed as creation parameter, so the return value is
    // not needed. A window destroyed during its creation has cleared handle_ again at
    // WM_NCDESTROY.
    if (!handle_) {
        throw std::runtime_error("The window could not be created");
    }
    // The monitor that the window is on may have another resolution than the system's.
    const int monitor_ppi = window_resolution(handle_);
    if (monitor_ppi != view_.pixels_per_inch()) {
        lay_out(monitor_ppi);
    }
    // Needed even when the resolution did not change: it also corrects a frame that came out at
    // another size than computed. Null keeps the position.
    fit_frame(nullptr);
    painter_.open(handle_, high_contrast_on());
    view_.on_button_change = [this](int index) { button_changed(index); };
    view_.on_blocking_change = [this] { blocking_changed(); };
    view_.on_focus_request = [this](Control& control) {
        const auto* edit = dynamic_cast<const Edit*>(&control);
        if (const HWND target = edit ? edit_handle(*edit) : nullptr) {
            SetFocus(target);
        }
    };
    // Queued as a mouse click is: the click's rules apply again when it runs (a box may have
    // come up since), and a caller from another program never waits for a box it brings.
    view_.defer_click = [this](int button) { post_click(button); };
    view_.on_capture_end = [this] {
        ReleaseCapture();
        track_leave();
    };

    for (const auto& control : form.controls()) {
        if (auto* edit = dynamic_cast<Edit*>(control.get())) {
            edits_.push_back(std::make_unique<EntryPeer>(view_, *edit, handle_, font_, *this));
        }
    }
    // Set after the peers are made, so nothing that happens while they take over their texts is
    // announced.
    view_.on_announce = [this](const Edit& edit) { announce(edit); };
    // The destructor does not run for an object whose constructor throws, so the guard has to
    // cover each step above.
    guard.built();
}

FormWindow::~FormWindow() {
    release();
}

// DestroyWindow runs WM_DESTROY and WM_NCDESTROY before it returns, so the peers are detached and
// handle_ is null by the time the callbacks and edits_ go. The font goes last, once no window uses
// it. Calling this again, or after the user has closed the window, is harmless: each step tests
// its state or may be repeated.
void FormWindow::release() noexcept {
    if (handle_) {
        destroying_ = true;
        DestroyWindow(handle_);
    }
    view_.on_announce = nullptr;
    view_.on_button_change = nullptr;
    view_.on_blocking_change = nullptr;
    view_.on_focus_request = nullptr;
    view_.defer_click = nullptr;
    view_.on_capture_end = nullptr;
    edits_.clear();
    if (font_) {
        DeleteObject(font_);
        font_ = nullptr;
    }
}

// Switches font and layout together. Both steps that can throw come before any member here
// changes, so after a failure font_ and text_height_ still hold the old values.
void FormWindow::lay_out(int ppi) {
    const Typeface face = make_typeface(form_.layout().settings, ppi);
    if (!face.font && font_) {
        // Out of GDI resources: the window stays as it is, readable at the old resolution.
        throw std::runtime_error("The window's font could not be made for the new resolution");
    }
    try {
        view_.lay_out(ppi, face.text_height, face.edit_height);
    } catch (...) {
        DeleteObject(face.font);
        throw;
    }
    text_height_ = face.text_height;
    const HFONT previous = font_;
    font_ = face.font;
    // A window goes on using the font handle it was sent, so the peers must get the new font
    // before the old one is deleted below.
    for (auto& edit : edits_) {
        edit->place(font_);
    }
    if (previous) {
        DeleteObject(previous);
    }
}

// Sizes the window so that its client area equals the layout's, moving it only when top_left is
// given. The first call uses the computed frame, the second adds whatever the real client area
// lacks.
void FormWindow::fit_frame(const POINT* top_left) noexcept {
    const int client_width = view_.layout().client_width;
    const int client_height = view_.layout().client_height;
    const SIZE outer =
        outer_size(client_width, client_height, style_, ex_style_, view_.pixels_per_inch());
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (top_left ? 0 : SWP_NOMOVE);
    SetWindowPos(handle_, nullptr, top_left ? top_left->x : 0, top_left ? top_left->y : 0, outer.cx,
                 outer.cy, flags);
    // A system that draws the frame for another resolution than the one asked for still
    // leaves the client area at the layout's size.
    RECT client{};
    GetClientRect(handle_, &client);
    // client starts at 0, 0, so right and bottom are its size. With a layout 400 wide and a client
    // area that came out at 396, wider is 4 and the outer width grows by 4; a negative difference
    // shrinks it.
    const int wider = client_width - client.right;
    const int taller = client_height - client.bottom;
    if (wider != 0 || taller != 0) {
        SetWindowPos(handle_, nullptr, 0, 0, outer.cx + wider, outer.cy + taller,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Answers what the outer size would be at ppi without changing the window or the current layout.
// The font is made only to be measured, and is deleted before scaled_layout so that an exception
// there cannot leak it.
SIZE FormWindow::outer_size_at(int ppi) const {
    const Typeface face = make_typeface(form_.layout().settings, ppi);
    DeleteObject(face.font);
    const ScaledLayout scaled = scaled_layout(form_.layout(), face.text_height, face.edit_height);
    return outer_size(scaled.client_width, scaled.client_height, style_, ex_style_, ppi);
}

// lay_out goes first because it can throw: the frame is then still untouched. The painter is
// reopened only after the new size is set.
void FormWindow::change_resolution(int ppi, const RECT* suggested) {
    lay_out(ppi);
    // The suggested place, at the layout's own size: the layout's rounding is not linear,
    // and a system that asked for that size first (WM_GETDPISCALEDSIZE) suggests it anyway.
    const POINT top_left = suggested ? POINT{suggested->left, suggested->top} : POINT{};
    fit_frame(suggested ? &top_left : nullptr);
    // Styles are drawn for a resolution, and the faces kept were drawn at the old one.
    painter_.open(handle_, high_contrast_on());
    InvalidateRect(handle_, nullptr, FALSE);
    // Child ids start at 1, since 0 (CHILDID_SELF) stands for the form itself. Everything in the
    // tree may have moved, so each element is reported.
    for (int id = 1; id <= view_.tree().size(); ++id) {
        NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, handle_, OBJID_CLIENT, id);
    }
}

void FormWindow::show() {
    if (!shown_) {
        shown_ = true;
        // Only the first show centres, so a window that the user has moved stays where it is when
        // shown again. The virtual screen spans all monitors, and its origin can be negative.
        if (form_.layout().settings.centre_on_desktop) {
            RECT outer{};
            GetWindowRect(handle_, &outer);
            const Position position = centred_position(
                GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN),
                outer.right - outer.left, outer.bottom - outer.top);
            SetWindowPos(handle_, nullptr, position.x, position.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // SW_SHOWNORMAL also restores a minimised window. UpdateWindow then paints at once instead of
    // waiting for the message loop.
    ShowWindow(handle_, SW_SHOWNORMAL);
    SetForegroundWindow(handle_);
    UpdateWindow(handle_);
}

// Offers a key press to the form before the focused control gets it. Returns true only when the
// view answers 0, meaning that it used the key up; messages for other windows, and those other
// than WM_KEYDOWN, give false.
bool FormWindow::take_key_down(const MSG& message, ShiftState shift) {
    if (message.message != WM_KEYDOWN || !handle_) {
        return false;
    }
    if (message.hwnd != handle_ && !IsChild(handle_, message.hwnd)) {
        return false;
    }
    // A key of 0 could not be told from the view's answer for a used-up key.
    if (message.wParam == 0 || message.wParam > 0xFFFF) {
        return false;
    }
    const KeyTarget target = message.hwnd == handle_ ? KeyTarget::form : KeyTarget::control;
    return view_.key_down(static_cast<KeyCode>(message.wParam), shift, target) == 0;
}

// Must be called from inside a catch block: elsewhere std::current_exception is null. As this is
// noexcept, an exception leaving ShowException would end the program.
void FormWindow::report_failure() noexcept {
    form_.application().ShowException(std::current_exception());
}

// Finds the peer by the address of its Edit, not by content; nullptr when the Edit has no peer in
// edits_.
HWND FormWindow::edit_handle(const Edit& edit) const noexcept {
    for (const auto& window : edits_) {
        if (&window->edit() == &edit) {
            return window->handle();
        }
    }
    return nullptr;
}

// The index travels in wparam, and handle_message passes it to click_in_order when the message is
// taken from the queue.
void FormWindow::post_click(int button) noexcept {
    if (handle_) {
        PostMessageW(handle_, click_button_message, static_cast<WPARAM>(button), 0);
    }
}

// right and bottom lie just outside the button, as a RECT expects: left 10 and width 75 give right
// 85, while the last column drawn is 84.
RECT FormWindow::button_rect(int index) const noexcept {
    const Bounds& b = view_.buttons().bounds(index);
    return RECT{b.left, b.top, b.left + b.width, b.top + b.height};
}

// No erasing is asked for, because paint fills the background itself.
void FormWindow::button_changed(int index) noexcept {
    const RECT r = button_rect(index);
    InvalidateRect(handle_, &r, FALSE);
    NotifyWinEvent(EVENT_OBJECT_STATECHANGE, handle_, OBJID_CLIENT,
                   view_.id_of(view_.buttons().button(index)));
}

// Reports a state change for every button, as blocking concerns them all, but repaints nothing.
// The callback stays set until release, so it can still come after the window has gone; hence the
// test.
void FormWindow::blocking_changed() noexcept {
    if (!handle_) {
        return;
    }
    const ButtonSet& buttons = view_.buttons();
    for (int i = 0; i < buttons.size(); ++i) {
        NotifyWinEvent(EVENT_OBJECT_STATECHANGE, handle_, OBJID_CLIENT,
                       view_.id_of(buttons.button(i)));
    }
}

void FormWindow::track_leave() noexcept {
    // A change of capture ends the tracking without a WM_MOUSELEAVE: arm it again after each
    // press and release, or a jump out of the window would leave a button hot.
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = handle_;
    // If tracking could not be armed, the flag stays false and the next mouse move tries again.
    tracking_leave_ = TrackMouseEvent(&track) != FALSE;
}

// The capture is taken only when the view accepts the press. It brings the release here even when
// the pointer has left the window by then.
void FormWindow::on_left_button_down(LPARAM point) {
    if (view_.pointer_down(GET_X_LPARAM(point), GET_Y_LPARAM(point))) {
        SetCapture(handle_);
        track_leave();
    }
}

void FormWindow::on_mouse_move(LPARAM point) {
    // These macros keep the sign: with the capture held, a point one pixel left of the client area
    // is -1, which LOWORD would turn into 65535.
    view_.pointer_move(GET_X_LPARAM(point), GET_Y_LPARAM(point));
    if (!tracking_leave_) {
        track_leave();
    }
}

// The change is reported for the form and for the Edit's own child id, then once more as a live
// region, which screen readers can speak without the focus being there.
void FormWindow::announce(const Edit& edit) noexcept {
    if (!handle_) {
        return;
    }
    const LONG child = view_.id_of(edit);
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, handle_, OBJID_CLIENT, CHILDID_SELF);
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, handle_, OBJID_CLIENT, child);
    NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, handle_, OBJID_CLIENT, child);
}

LRESULT FormWindow::answer_object_request(WPARAM wparam, LPARAM lparam) {
    // The id arrives sign-extended from 32 bits.
    if (static_cast<LONG>(static_cast<DWORD>(lparam)) != OBJID_CLIENT) {
        // Requests for other parts, such as the title bar, get the system's standard objects.
        return DefWindowProcW(handle_, WM_GETOBJECT, wparam, lparam);
    }
    // Made at the first request and kept until WM_DESTROY. If it cannot be made, the default
    // answer serves and the next request tries again.
    if (!accessible_) {
        accessible_ = FormAccessible::create(view_, handle_, edits_);
        if (!accessible_) {
            return DefWindowProcW(handle_, WM_GETOBJECT, wparam, lparam);
        }
    }
    return accessible_->answer(wparam);
}

void FormWindow::renew_look() noexcept {
    painter_.open(handle_, high_contrast_on());
    InvalidateRect(handle_, nullptr, FALSE);
}

// Draws into a memory bitmap and copies the finished area in one go, which avoids flicker. The
// bitmap has the size of the whole client area, so the same coordinates hold for both targets.
void FormWindow::paint(HDC dc, const RECT& area) {
    RECT client{};
    GetClientRect(handle_, &client);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    // Either one alone is useless, so the other is released. From here on a null memory means
    // drawing directly.
    if (!memory || !bitmap) {
        // Short of GDI resources: draw straight onto the window.
        if (bitmap) {
            DeleteObject(bitmap);
        }
        if (memory) {
            DeleteDC(memory);
        }
        memory = nullptr;
    }
    HDC target = memory ? memory : dc;
    const HGDIOBJ previous_bitmap = memory ? SelectObject(memory, bitmap) : nullptr;
    const HGDIOBJ previous_font = SelectObject(target, font_);
    const HBRUSH background =
        GetSysColorBrush(form_.layout().settings.button_face_colour ? COLOR_BTNFACE : COLOR_WINDOW);
    FillRect(target, &area, background);
    const ButtonSet& buttons = view_.buttons();
    for (int i = 0; i < buttons.size(); ++i) {
        // Buttons that do not touch the area are skipped: IntersectRect returns zero for an empty
        // overlap.
        const RECT r = button_rect(i);
        RECT overlap{};
        if (IntersectRect(&overlap, &r, &area)) {
            painter_.draw(target, r, buttons.state(i), buttons.button(i).caption, background);
        }
    }
    // font_ must not stay selected in a device context, or it could not be deleted later. The
    // bitmap is likewise deselected below before it is deleted.
    SelectObject(target, previous_font);
    if (memory) {
        BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, memory,
               area.left, area.top, SRCCOPY);
        SelectObject(memory, previous_bitmap);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
}

// Messages that arrive before an object is bound to the window, as some do ahead of WM_NCCREATE,
// get the default handling. Exceptions stop here, since they must not pass through the system code
// that called us.
LRESULT CALLBACK FormWindow::procedure(HWND window, UINT message, WPARAM wparam,
                                       LPARAM lparam) noexcept {
    FormWindow* self = bound_object<FormWindow>(window, message, lparam);
    // Set now rather than from CreateWindowExW's result, because the messages sent during creation
    // already use handle_.
    if (self && message == WM_NCCREATE) {
        self->handle_ = window;
    }
    if (!self) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    try {
        return self->handle_message(message, wparam, lparam);
    } catch (...) {
        self->report_failure();
        return 0;
    }
}

// A case that returns has dealt with the message; one that breaks also lets DefWindowProcW have
// it.
LRESULT FormWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // WM_PAINT fills the whole area
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(handle_, &ps);
        if (dc) {
            paint(dc, ps.rcPaint);
            EndPaint(handle_, &ps);
        }
        return 0;
    }
    case WM_CHAR: {
        const char16_t key = view_.character(static_cast<char16_t>(wparam), KeyTarget::form);
        if (key != 0) {
            return DefWindowProcW(handle_, message, key, lparam);
        }
        return 0;
    }
    case WM_SETFOCUS:
        view_.focus_entered(nullptr);
        break;
    case WM_KILLFOCUS:
        view_.focus_left();
        break;
    case WM_COMMAND:
        // For a control's notification, the high word of wparam is the code and lparam is the
        // control's window, which picks out the peer whose cached text is out of date.
        if (HIWORD(wparam) == EN_CHANGE) {
            for (auto& edit : edits_) {
                if (edit->handle() == reinterpret_cast<HWND>(lparam)) {
                    edit->text_changed();
                }
            }
        }
        break;
    case WM_LBUTTONDOWN:
        on_left_button_down(lparam);
        return 0;
    case WM_LBUTTONUP:
        view_.pointer_up(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        return 0;
    case WM_MOUSEMOVE:
        on_mouse_move(lparam);
        return 0;
    case WM_MOUSELEAVE:
        tracking_leave_ = false;
        view_.pointer_left();
        return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
        // For WM_CAPTURECHANGED, lparam is the window that gains the capture: if that is ours,
        // nothing is lost. For WM_CANCELMODE it is 0, so the test passes. The view is told before
        // ReleaseCapture, which sends WM_CAPTURECHANGED straight back into this function.
        if (view_.buttons().capturing() && reinterpret_cast<HWND>(lparam) != handle_) {
            view_.capture_lost();
            if (message == WM_CANCELMODE && GetCapture() == handle_) {
                ReleaseCapture();
            }
            track_leave();
        }
        break;
    case click_button_message:
        view_.click_in_order(static_cast<int>(wparam));
        return 0;
    case WM_GETOBJECT:
        return answer_object_request(wparam, lparam);
    case WM_ACTIVATE:
        // A nonzero high word means that the window is minimised, when no focus should be set.
        // Returning 0 keeps DefWindowProcW from moving the focus to the form itself.
        if (LOWORD(wparam) != WA_INACTIVE && HIWORD(wparam) == 0) {
            const auto* edit = dynamic_cast<const Edit*>(view_.focus_on_activation());
            const HWND control = edit ? edit_handle(*edit) : nullptr;
            SetFocus(control && IsWindow(control) ? control : handle_);
        }
        return 0;
    case WM_THEMECHANGED:
        renew_look();
        return 0;
    case WM_GETDPISCALEDSIZE: {
        const int ppi = static_cast<int>(wparam);
        // FALSE makes Windows scale the size linearly; TRUE says that the size written to lparam
        // is to be used.
        if (ppi < lowest_resolution || ppi > highest_resolution || lparam == 0) {
            return FALSE;
        }
        *reinterpret_cast<SIZE*>(lparam) = outer_size_at(ppi);
        return TRUE;
    }
    case WM_DPICHANGED: {
        const int ppi = HIWORD(wparam);
        if (ppi >= lowest_resolution && ppi <= highest_resolution) {
            change_resolution(ppi, reinterpret_cast<const RECT*>(lparam));
        }
        return 0;
    }
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
        // Faces hold colours of the system, and high contrast may have come or gone.
        renew_look();
        break;
    case WM_DESTROY:
        if (accessible_) {
            // Clients may hold it for longer: from now on every call fails cleanly.
            accessible_->disconnect();
            accessible_ = nullptr;
        }
        // The child windows still exist during their parent's WM_DESTROY, so their texts can be
        // handed back now; afterwards it would be too late.
        for (auto& edit : edits_) {
            edit->detach();
        }
        painter_.close();
        // Ends the message loop when the main form's window is closed, but not when release
        // destroys it.
        if (main_form_ && !destroying_) {
            PostQuitMessage(0);
        }
        return 0;
    case WM_NCDESTROY: {
        // The last message for this window. Clearing the stored pointer keeps anything later from
        // reaching this object, and the local copy is needed because handle_ is null by the time
        // of the default handling.
        const HWND window = handle_;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        handle_ = nullptr;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    default:
        break;
    }
    return DefWindowProcW(handle_, message, wparam, lparam);
}

} // namespace forms::win32
