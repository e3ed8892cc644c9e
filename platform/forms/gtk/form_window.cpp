/*
 * Runs a form as one GTK top-level window: a client area with painted buttons and, if the form has
 * an edit, a native entry. Pointer and key events arrive through the area's client calls and GTK
 * signal handlers, pass a gate that drops or queues them, and go to view_, whose callbacks ask for
 * redraws, announcements, focus and deferred clicks. Keys go to the view first, then to the input
 * method, and what the form leaves may reach the entry. Layout builds the font, the captions and
 * the entry's style in that order. release() undoes everything, callbacks and idle sources before
 * the widgets they use.
 */
#include "forms/gtk/form_window.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "forms/gtk/accessible.h"
#include "forms/gtk/display_entry.h"
#include "forms/gtk/frame_extents.h"
#include "forms/gtk/key_codes.h"
#include "forms/scaling.h"
#include "rtl/text.h"

namespace forms::gtk {
namespace {

// Floor, not a cast: -0.4 becomes -1, where a cast would give 0 and count a pointer just outside
// the left edge as inside.
int pixel(double coordinate) noexcept {
    return static_cast<int>(std::floor(coordinate));
}

// Caps Lock and Num Lock have bits of their own in GDK's state, which are ignored here. Mod1 is
// normally Alt.
ShiftState shift_state(guint state) noexcept {
    return ShiftState{(state & GDK_SHIFT_MASK) != 0, (state & GDK_CONTROL_MASK) != 0,
                      (state & GDK_MOD1_MASK) != 0};
}

// The rectangle that spans every monitor.
GdkRectangle virtual_desktop(GtkWidget* widget) noexcept {
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkRectangle whole{0, 0, 0, 0};
    const int monitors = gdk_display_get_n_monitors(display);
    for (int i = 0; i < monitors; ++i) {
        GdkRectangle area{};
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
        // The first monitor replaces the empty start value. A union with it would pull in the
        // origin: a lone monitor at x = 1920, 1920 wide, would come out as 0 to 3840.
        if (i == 0) {
            whole = area;
        } else {
            gdk_rectangle_union(&whole, &area, &whole);
        }
    }
    return whole;
}

} // namespace

// GDK reports -1 when no resolution is set. The range is checked on the rounded value, and
// whatever falls outside gives 96, so callers get a usable number in every case.
int screen_resolution() noexcept {
    GdkScreen* screen = gdk_screen_get_default();
    const double reported = screen ? gdk_screen_get_resolution(screen) : -1.0;
    const long ppi = std::lround(reported);
    if (reported <= 0 || ppi < lowest_resolution || ppi > highest_resolution) {
        return 96;
    }
    return static_cast<int>(ppi);
}

// display_ is taken from view_, so view_ has to be initialised first. display_ is null for a form
// without an edit; entry_ and peer_ then stay empty, and the code below tests for that.
FormWindow::FormWindow(Form& form, SystemClipboard& clipboard)
    : form_(form), clipboard_(clipboard), view_(form), display_(view_.first_edit()) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // A constructor that throws does not get its destructor run, so the guard stands from the
    // first widget until built() at the end.
    ConstructionGuard guard(*this);

    const FormSettings& settings = form.layout().settings;
    const std::string caption = rtl::to_utf8(settings.caption);
    gtk_window_set_title(GTK_WINDOW(window_), caption.c_str());
    gtk_window_set_resizable(GTK_WINDOW(window_), settings.fixed_single_border ? FALSE : TRUE);

    area_ = form_area_new(*this);
    gtk_container_add(GTK_CONTAINER(window_), area_);
    if (display_) {
        entry_ = display_entry_new();
        // Keeps the entry's own width request small; its real place and size come from
        // child_bounds().
        gtk_entry_set_width_chars(GTK_ENTRY(entry_), 1);
        // Text reaches the display by typing, its context menu and the clipboard keys only,
        // as in the layout's own system: no dropped text, no emoji chooser.
        gtk_drag_dest_unset(entry_);
        gtk_entry_set_input_hints(GTK_ENTRY(entry_), GTK_INPUT_HINT_NO_EMOJI);
        gtk_fixed_put(GTK_FIXED(area_), entry_, 0, 0);
    }
    // Needs area_ for the font and entry_ for the style, so both are made before it.
    lay_out(screen_resolution());
    if (display_) {
        // From here until release() detaches the peer, the edit's text lives in the native entry.
        peer_ = std::make_unique<EntryPeer>(*display_, GTK_ENTRY(entry_));
    }
    colours_ = theme_button_colours(area_);

    // The window has an input method of its own because the form takes characters even when the
    // entry has no focus.
    im_ = gtk_im_multicontext_new();
    g_signal_connect(im_, "commit", G_CALLBACK(&on_commit), this);
    // Handlers on the window run before GtkWindow's default one, which passes the key to the
    // focused widget. Returning TRUE here therefore keeps a key from the entry.
    g_signal_connect(window_, "key-press-event", G_CALLBACK(&on_key_press), this);
    g_signal_connect(window_, "key-release-event", G_CALLBACK(&on_key_release), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(&on_focus_in), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(&on_focus_out), this);
    // Connected after the default handler, which is what stores the new focus widget; key_target()
    // would otherwise still read the old one.
    g_signal_connect_after(window_, "set-focus", G_CALLBACK(&on_set_focus), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(&on_delete), this);
    g_signal_connect_after(window_, "realize", G_CALLBACK(&on_realize), this);

    // These callbacks capture this, so release() clears them before it takes anything apart.
    view_.on_button_change = [this](int index) { redraw_button(index); };
    view_.on_blocking_change = [this] {
        blocking_changed(area_);
        gtk_widget_queue_draw(area_);
    };
    view_.on_announce = [this](const Edit&) { announce(area_, entry_); };
    view_.on_focus_request = [this](Control& control) {
        if (&control == display_ && entry_) {
            gtk_widget_grab_focus(entry_);
        }
    };
    view_.defer_click = [this](int index) {
        try {
            deferred_clicks_.push_back(index);
        } catch (...) {
            return; // no room to queue it: the click is not taken
        }
        // One idle source serves the whole queue: three clicks deferred in a row add one source,
        // and run_deferred_clicks() takes them in order.
        if (deferred_source_ == 0) {
            deferred_source_ = g_idle_add(&run_deferred_clicks, this);
        }
    };
    bind_accessible(area_, view_, entry_);
    gtk_widget_show_all(area_);
    guard.built();
}

FormWindow::~FormWindow() {
    release();
}

// Handles are tested before they are released and cleared afterwards, so this also works on a
// window that was only partly built, and the destructor may follow an earlier call.
void FormWindow::release() noexcept {
    // Kept input replays on this window.
    clipboard_.queue().drop_kept();
    view_.on_button_change = nullptr;
    view_.on_blocking_change = nullptr;
    view_.on_announce = nullptr;
    view_.on_focus_request = nullptr;
    view_.defer_click = nullptr;
    // The idle callbacks set their id to 0 as they start, so a nonzero id here still names a live
    // source. Left in place, the source would run on a destroyed window.
    if (deferred_source_ != 0) {
        g_source_remove(deferred_source_);
        deferred_source_ = 0;
    }
    if (icon_source_ != 0) {
        g_source_remove(icon_source_);
        icon_source_ = 0;
    }
    pending_icon_ = nullptr;
    if (area_) {
        unbind_accessible(area_);
        form_area_forget_client(area_);
    }
    // Before the window is destroyed: detaching copies the text back out of the entry, which must
    // still exist.
    if (peer_) {
        peer_->detach();
        peer_.reset();
    }
    if (im_) {
        g_signal_handlers_disconnect_by_data(im_, this);
        gtk_im_context_set_client_window(im_, nullptr);
        g_object_unref(im_);
        im_ = nullptr;
    }
    if (window_) {
        g_signal_handlers_disconnect_by_data(window_, this);
        // Destroys the area and the entry too, as children of the window; their pointers are just
        // cleared.
        gtk_widget_destroy(window_);
        window_ = nullptr;
        area_ = nullptr;
        entry_ = nullptr;
    }
    release_captions();
    if (entry_style_) {
        g_object_unref(entry_style_);
        entry_style_ = nullptr;
    }
}

// The order matters: the view needs the font's heights, and style_entry() reads the new typeface
// and the display's new bounds. The face is held in a local first, so if making it or laying out
// the view throws, typeface_ still holds the previous one.
void FormWindow::lay_out(int ppi) {
    const FormSettings& settings = form_.layout().settings;
    const int height = view_.font_height(ppi);
    // The font height may come with a negative sign; its size is what counts here, so -16 and 16
    // both ask for 16.
    auto face = std::make_unique<Typeface>(area_, std::string(rtl::to_utf8(settings.font.name)),
                                           height < 0 ? -height : height);
    view_.lay_out(ppi, face->text_height(), face->edit_height());
    typeface_ = std::move(face);
    make_captions();
    style_entry();
    gtk_widget_queue_resize(area_);
}

void FormWindow::make_captions() {
    release_captions();
    const ButtonSet& buttons = view_.buttons();
    // The slots exist before any layout is made, so if a later step throws, release_captions()
    // finds the rest without a layout and skips them.
    captions_.resize(static_cast<std::size_t>(buttons.size()));
    // The area's own context for all of them: its font options and resolution, matched once.
    PangoContext* context = gtk_widget_get_pango_context(area_);
    for (int i = 0; i < buttons.size(); ++i) {
        Caption& caption = captions_[static_cast<std::size_t>(i)];
        caption.layout = pango_layout_new(context);
        pango_layout_set_font_description(caption.layout, typeface_->description());
        // Kept beside the layout so that caption_of() can tell when the button's caption has
        // changed.
        caption.text = buttons.button(i).caption;
        const std::string text = rtl::to_utf8(caption.text);
        pango_layout_set_text(caption.layout, text.c_str(), static_cast<int>(text.size()));
    }
}

void FormWindow::release_captions() noexcept {
    for (Caption& caption : captions_) {
        if (caption.layout) {
            g_object_unref(caption.layout);
        }
    }
    captions_.clear();
}

// Captions are compared when drawn, so a changed caption needs a redraw and no notice of its own.
// The layout still belongs to captions_. The index is not checked; draw_keypad() compares the
// sizes first.
PangoLayout* FormWindow::caption_of(int index) {
    Caption& caption = captions_[static_cast<std::size_t>(index)];
    const std::u16string& now = view_.buttons().button(index).caption;
    if (caption.text != now) {
        caption.text = now;
        const std::string text = rtl::to_utf8(now);
        pango_layout_set_text(caption.layout, text.c_str(), static_cast<int>(text.size()));
    }
    return caption.layout;
}

void FormWindow::style_entry() {
    if (!entry_) {
        return;
    }
    // The theme's entry, cut to the layout's rectangle (no minimum height of its own) in the
    // form's font, with its text where the layout's own edit box puts it: inside the sunken
    // frame's two pixels and one more, the font's margin left and right, the baseline where
    // that box's line has it. The theme's border is part of those pixels. The text's area is
    // exactly one line high, so that the entry does not centre it again.
    GtkStyleContext* style = gtk_widget_get_style_context(entry_);
    GtkBorder border{};
    gtk_style_context_get_border(style, gtk_style_context_get_state(style), &border);
    constexpr int inset = 3;
    // CSS takes no negative padding, so a theme border wider than the wanted inset leaves 0.
    const int left = std::max(0, inset + typeface_->edit_margin() - border.left);
    const int right = std::max(0, inset + typeface_->edit_margin() - border.right);
    const int top = std::max(0, inset + typeface_->line_drop() - border.top);
    // What remains of the height goes below the line. With height 30, borders of 1, a line drop of
    // 1 and a line height of 16, top is 3 + 1 - 1 = 3 and bottom is 30 - 1 - 3 - 16 - 1 = 9;
    // together 1 + 3 + 16 + 9 + 1 = 30.
    const int bottom = std::max(0, display_->bounds().height - border.top - top -
                                       typeface_->line_height() - border.bottom);
    const std::string css =
        "entry { min-height: 0; min-width: 0; margin: 0; padding: " + std::to_string(top) + "px " +
        std::to_string(right) + "px " + std::to_string(bottom) + "px " + std::to_string(left) +
        "px; border-radius: 0; font-family: \"" + typeface_->family() +
        "\"; font-size: " + std::to_string(typeface_->pixels()) + "px; }";
    if (!entry_style_) {
        entry_style_ = gtk_css_provider_new();
        gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(entry_style_),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    // Loading replaces what the provider held, so a later layout overwrites the earlier rules and
    // the provider is added to the style context just once.
    gtk_css_provider_load_from_data(entry_style_, css.c_str(), -1, nullptr);
}

void FormWindow::show() {
    // Centred on the first show alone; a window shown again is not moved by this code.
    if (!shown_) {
        shown_ = true;
        if (form_.layout().settings.centre_on_desktop) {
            // Centred by the outer size, the window manager's frame included.
            const FrameExtents frame = frame_extents_before_map(window_);
            const GdkRectangle desktop = virtual_desktop(window_);
            const ScaledLayout& scaled = view_.layout();
            const Position position =
                centred_position(desktop.x, desktop.y, desktop.width, desktop.height,
                                 scaled.client_width + frame.left + frame.right,
                                 scaled.client_height + frame.top + frame.bottom);
            gtk_window_move(GTK_WINDOW(window_), position.x, position.y);
        }
    }
    gtk_widget_show(window_);
    // With no focus widget, key_target() answers form, so keys go to the form until the entry is
    // clicked or the view asks for focus.
    gtk_window_set_focus(GTK_WINDOW(window_), nullptr);
    gtk_window_present(GTK_WINDOW(window_));
}

// Before the first draw just the pointer is kept, not a copy: the list must stay alive until
// apply_icon() has handed it to GTK. A second call before that replaces the first.
void FormWindow::set_icon(GList* pictures) noexcept {
    if (drawn_) {
        gtk_window_set_icon_list(GTK_WINDOW(window_), pictures);
    } else {
        pending_icon_ = pictures;
    }
}

gboolean FormWindow::apply_icon(gpointer self) noexcept {
    auto* window = static_cast<FormWindow*>(self);
    // The source ends with this call; clearing the id first keeps release() from removing one that
    // is gone.
    window->icon_source_ = 0;
    // The frame first, then the pictures.
    gdk_display_flush(gtk_widget_get_display(window->window_));
    gtk_window_set_icon_list(GTK_WINDOW(window->window_), window->pending_icon_);
    window->pending_icon_ = nullptr;
    return G_SOURCE_REMOVE;
}

void FormWindow::area_size(int& width, int& height) const noexcept {
    width = view_.layout().client_width;
    height = view_.layout().client_height;
}

Bounds FormWindow::child_bounds(GtkWidget* child) const noexcept {
    if (child == entry_ && display_) {
        return display_->bounds();
    }
    return Bounds{0, 0, 1, 1};
}

void FormWindow::draw_area(cairo_t* cr) noexcept {
    try {
        draw_keypad(cr);
    } catch (...) {
        // Out of memory for a caption: what is drawn stays, the next draw tries again.
    }
    drawn_ = true;
    // Draws can repeat before the idle runs; the id check keeps them from adding a second source.
    if (pending_icon_ && icon_source_ == 0) {
        icon_source_ = g_idle_add(&apply_icon, this);
    }
}

void FormWindow::draw_keypad(cairo_t* cr) {
    // The area's own rectangle, not the whole clip: where GTK draws the title bar itself
    // (Wayland), the clip can take in the toplevel's decorations.
    const ScaledLayout& scaled = view_.layout();
    gdk_cairo_set_source_rgba(cr, &colours_.face);
    cairo_rectangle(cr, 0, 0, scaled.client_width, scaled.client_height);
    cairo_fill(cr);
    const ButtonSet& buttons = view_.buttons();
    // caption_of() indexes without a check, so with a different number of captions the background
    // alone is drawn.
    if (captions_.size() != static_cast<std::size_t>(buttons.size())) {
        return;
    }
    for (int i = 0; i < buttons.size(); ++i) {
        const Bounds& b = buttons.bounds(i);
        GdkRectangle place{b.left, b.top, b.width, b.height};
        GdkRectangle clip{};
        // redraw_button() invalidates one button's rectangle, and this test spares the others the
        // work. The null result pointer makes the intersection a plain yes or no.
        if (gdk_cairo_get_clip_rectangle(cr, &clip) &&
            !gdk_rectangle_intersect(&place, &clip, nullptr)) {
            continue;
        }
        draw_button(cr, b, buttons.state(i), colours_, caption_of(i));
    }
}

// Input that meets these conditions is lost for good. A waiting clipboard queue is a different
// case: keep_key_event() and commit() store input there for later.
bool FormWindow::input_dropped() const noexcept {
    return view_.input_blocked() || clipboard_.waiting();
}

void FormWindow::button_event(const GdkEventButton& event) noexcept {
    try {
        if (event.button != 1 || input_dropped()) {
            return;
        }
        const int x = pixel(event.x);
        const int y = pixel(event.y);
        // A double click is two presses, each one a click; GTK's extra event is not a third.
        if (event.type == GDK_BUTTON_PRESS) {
            view_.pointer_down(x, y);
        } else if (event.type == GDK_BUTTON_RELEASE) {
            view_.pointer_up(x, y); // GTK's implicit grab ends with the release
        }
    } catch (...) {
        report_failure();
    }
}

bool FormWindow::keep_key_event(const GdkEvent* event) {
    if (!clipboard_.queue().waiting()) {
        return false;
    }
    // Replayed as GTK delivers it: through the window's handlers, then to the focus.
    std::shared_ptr<GdkEvent> copy(gdk_event_copy(event), &gdk_event_free);
    return clipboard_.queue().keep([copy] { gtk_main_do_event(copy.get()); });
}

void FormWindow::motion_event(const GdkEventMotion& event) noexcept {
    try {
        view_.pointer_move(pixel(event.x), pixel(event.y));
    } catch (...) {
        report_failure();
    }
}

void FormWindow::leave_event(const GdkEventCrossing&) noexcept {
    try {
        view_.pointer_left();
    } catch (...) {
        report_failure();
    }
}

void FormWindow::grab_broken_event() noexcept {
    try {
        view_.capture_lost();
    } catch (...) {
        report_failure();
    }
}

// The area uses client coordinates, so the button's bounds serve as they are. This only marks the
// place for drawing; the painting comes with a later draw_area().
void FormWindow::redraw_button(int index) noexcept {
    const Bounds& b = view_.buttons().bounds(index);
    gtk_widget_queue_draw_area(area_, b.left, b.top, b.width, b.height);
    button_state_changed(area_, index);
}

KeyTarget FormWindow::key_target() const noexcept {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window_));
    // The null test matters in a form without an edit: entry_ is null there, and an absent focus
    // would otherwise compare equal to it.
    return focus && focus == entry_ ? KeyTarget::control : KeyTarget::form;
}

// True means the key is used up and GTK stops; false lets it go on to the focused widget. Dropped
// input returns true, so it does not slip through to the entry.
bool FormWindow::key_press(const GdkEventKey& event) {
    if (input_dropped()) {
        return true;
    }
    const ShiftState shift = shift_state(event.state);
    const KeyCode key = virtual_key(event.keyval);
    // A key without a virtual code skips key_down(). A result of 0 means that the form used the
    // key, which then makes no character either.
    if (key != 0 && view_.key_down(key, shift, key_target()) == 0) {
        return true;
    }
    // The input method sees the key next; what it commits comes through on_commit.
    if (gtk_im_context_filter_keypress(im_, const_cast<GdkEventKey*>(&event))) {
        return true;
    }
    const char16_t made = control_character(event.keyval, shift);
    if (made == 0) {
        // No character: the focused control's own key (arrows, Delete, Home, End).
        return false;
    }
    // Three outcomes: 0 means the form took the character and the key stops; left over with the
    // entry focused, the key goes on to it; left over with no entry focused, the key is swallowed.
    const char16_t left = view_.character(made, key_target());
    // A character the form left goes to the entry as the key itself.
    return left == 0 || key_target() == KeyTarget::form;
}

gboolean FormWindow::on_key_press(GtkWidget*, GdkEventKey* event, gpointer self) noexcept {
    auto* window = static_cast<FormWindow*>(self);
    try {
        // The drop test comes first so that unwanted keys are not queued and replayed later.
        // key_press() then swallows them by the same test.
        if (!window->input_dropped() &&
            window->keep_key_event(reinterpret_cast<const GdkEvent*>(event))) {
            return TRUE;
        }
        return window->key_press(*event) ? TRUE : FALSE;
    } catch (...) {
        window->report_failure();
        // A key whose handling failed halfway is not passed on to the entry as well.
        return TRUE;
    }
}

gboolean FormWindow::on_key_release(GtkWidget*, GdkEventKey* event, gpointer self) noexcept {
    auto* window = static_cast<FormWindow*>(self);
    if (window->input_dropped()) {
        return TRUE;
    }
    try {
        // Releases are queued like presses, so a replay keeps their order.
        if (window->keep_key_event(reinterpret_cast<const GdkEvent*>(event))) {
            return TRUE;
        }
    } catch (...) {
        window->report_failure();
        return TRUE;
    }
    return gtk_im_context_filter_keypress(window->im_, event);
}

void FormWindow::on_commit(GtkIMContext*, const gchar* text, gpointer self) noexcept {
    auto* window = static_cast<FormWindow*>(self);
    try {
        if (window->input_dropped() || !text) {
            return;
        }
        // Text that does not convert becomes an empty string, for which commit() does nothing.
        window->commit(rtl::from_utf8(text).value_or(std::u16string()));
    } catch (...) {
        window->report_failure();
    }
}

// Takes the text one UTF-16 unit at a time. If "abc" is committed and a starts a paste, the queue
// keeps "bc" at i = 1, the loop ends, and what the form left of a is typed now.
void FormWindow::commit(const std::u16string& characters) {
    std::u16string left;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        // A character that started a paste holds back the rest of the text committed with it.
        if (clipboard_.queue().keep([this, rest = characters.substr(i)] { commit(rest); })) {
            break;
        }
        // Asked again for each unit, as handling the one before may have moved the focus.
        const KeyTarget target = key_target();
        const char16_t passed = view_.character(characters[i], target);
        if (passed != 0 && target == KeyTarget::control) {
            left += passed;
        }
    }
    if (!left.empty()) {
        type_into_entry(left);
    }
}

void FormWindow::type_into_entry(const std::u16string& characters) {
    if (!entry_) {
        return;
    }
    GtkEditable* editable = GTK_EDITABLE(entry_);
    const std::string utf8 = rtl::to_utf8(characters);
    // The selection goes before the position is read, because deleting moves the caret. With 2 to
    // 5 selected, the caret lands on 2; inserting "1é" passes 3 bytes but advances position by 2
    // characters, to 4.
    gtk_editable_delete_selection(editable);
    gint position = gtk_editable_get_position(editable);
    gtk_editable_insert_text(editable, utf8.data(), static_cast<gint>(utf8.size()), &position);
    gtk_editable_set_position(editable, position);
}

void FormWindow::report_focus() noexcept {
    // The focus widget can change while the window is inactive; the view hears of it from
    // on_focus_in() once the window gets the keyboard.
    if (!gtk_window_has_toplevel_focus(GTK_WINDOW(window_))) {
        return;
    }
    const bool in_display = key_target() == KeyTarget::control;
    view_.focus_entered(in_display ? static_cast<Control*>(display_) : nullptr);
}

gboolean FormWindow::on_focus_in(GtkWidget*, GdkEventFocus*, gpointer self) noexcept {
    auto* window = static_cast<FormWindow*>(self);
    gtk_im_context_focus_in(window->im_);
    // Does not go through report_focus(): this handler runs before GtkWindow's own, which is what
    // marks the window as having the toplevel focus, so the test there would still fail.
    window->view_.focus_entered(window->key_target() == KeyTarget::control
                                    ? static_cast<Control*>(window->display_)
                                    : nullptr);
    return FALSE;
}

gboolean FormWindow::on_focus_out(GtkWidget*, GdkEventFocus*, gpointer self) noexcept {
    auto* window = static_cast<FormWindow*>(self);
    gtk_im_context_focus_out(window->im_);
    window->view_.focus_left();
    return FALSE;
}

void FormWindow::on_set_focus(GtkWindow*, GtkWidget*, gpointer self) noexcept {
    static_cast<FormWindow*>(self)->report_focus();
}

gboolean FormWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) noexcept {
    // Closing is only requested here. TRUE stops GTK's default, which would destroy the window
    // while this object still holds pointers to it; release() destroys it.
    auto* window = static_cast<FormWindow*>(self);
    if (window->on_close) {
        window->on_close();
    }
    // The window goes with the application, after the loop.
    return TRUE;
}

void FormWindow::on_realize(GtkWidget* widget, gpointer self) noexcept {
    auto* window = static_cast<FormWindow*>(self);
    GdkWindow* native = gtk_widget_get_window(widget);
    // The native window exists only once the widget is realized, so the input method cannot get it
    // in the constructor.
    gtk_im_context_set_client_window(window->im_, native);
    // The window manager's hints, for X11's alone: where GTK draws the title bar itself it
    // follows the window's own settings (not resizable, its close button).
    if (window->form_.layout().settings.system_menu_only && GDK_IS_X11_WINDOW(native)) {
        // A title bar with the window menu and the close box: no minimise, no maximise.
        gdk_window_set_functions(native,
                                 static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
        gdk_window_set_decorations(
            native,
            static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
    }
}

gboolean FormWindow::run_deferred_clicks(gpointer self) noexcept {
    auto* window = static_cast<FormWindow*>(self);
    // Cleared before the clicks run: one of them may run a main loop of its own, and a click
    // deferred there then adds a fresh source.
    window->deferred_source_ = 0;
    while (!window->deferred_clicks_.empty()) {
        const int index = window->deferred_clicks_.front();
        // Removed before it is handled, so that a nested run does not take the same click twice.
        window->deferred_clicks_.pop_front();
        window->view_.click_in_order(index);
    }
    return G_SOURCE_REMOVE;
}

// To be called inside a catch block, where std::current_exception() has something to return. The
// noexcept callbacks report here because an exception that left them would end the program.
void FormWindow::report_failure() noexcept {
    form_.application().ShowException(std::current_exception());
}

} // namespace forms::gtk
