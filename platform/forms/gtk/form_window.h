// GTK shell, form window. Implements:
// - the native window of a Form: frame, client size and layout at the screen's resolution;
// - pointer, key and focus events turned into calls on the form's FormView;
// - the windowless buttons drawn from the view's state (button_painter).
//
// A form's native window in GTK 3: a fixed-size toplevel holding the form area (form_area.h),
// with the display's GtkEntry in it and the keypad drawn by it. It turns GTK's events into
// calls on the form's FormView and draws what the view says:
// - pointer events on the area feed the view's buttons (press, hover, capture, click);
// - every key event of the window goes first to the view's key-down (Win32 key numbers),
//   then through an input-method context whose committed characters (dead keys composed) go
//   to the view's character handler; characters the form consumed never reach the entry;
// - a box up (the view's input_blocked()) drops every input;
// - while a paste waits for the clipboard, key events are kept in the clipboard's PasteQueue
//   and replayed, in order, after it (the view keeps its clicks there too);
// - the layout is scaled to the screen's resolution once, before the first show.
#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/construction_guard.h"
#include "forms/form_view.h"
#include "forms/gtk/button_painter.h"
#include "forms/gtk/clipboard.h"
#include "forms/gtk/entry_peer.h"
#include "forms/gtk/form_area.h"
#include "forms/gtk/typeface.h"

namespace forms::gtk {

// The screen's resolution in logical pixels per inch as GDK reports it (Xft.dpi); 96 when it
// reports none. GDK's scale factor enlarges the logical pixels by itself.
int screen_resolution() noexcept;

class FormWindow final : public AreaClient {
  public:
    // Creates the window, hidden, laid out at the screen's resolution. The form, the
    // clipboard and the view's boxes must outlive it.
    FormWindow(Form& form, SystemClipboard& clipboard);
    ~FormWindow() override;
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    Form& form() const noexcept { return form_; }
    FormView& view() noexcept { return view_; }
    GtkWindow* window() const noexcept { return GTK_WINDOW(window_); }
    GtkWidget* area() const noexcept { return area_; }
    GtkWidget* entry() const noexcept { return entry_; }

    // Centres the window at its first show, shows and activates it; the focus is the
    // window's own until the display is clicked.
    void show();

    // The window's icon, given to the window manager once the first frame is out: its
    // pictures then cost the start nothing. The list must outlive the window.
    void set_icon(GList* pictures) noexcept;

    // Runs when the user asks to close the window (close box, Alt+F4, the window manager).
    // Must not throw.
    std::function<void()> on_close;

  private:
    // AreaClient
    void area_size(int& width, int& height) const noexcept override;
    Bounds child_bounds(GtkWidget* child) const noexcept override;
    void draw_area(cairo_t* cr) noexcept override;
    void button_event(const GdkEventButton& event) noexcept override;
    void motion_event(const GdkEventMotion& event) noexcept override;
    void leave_event(const GdkEventCrossing& event) noexcept override;
    void grab_broken_event() noexcept override;

    static gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer self) noexcept;
    static gboolean on_key_release(GtkWidget*, GdkEventKey* event, gpointer self) noexcept;
    static void on_commit(GtkIMContext*, const gchar* text, gpointer self) noexcept;
    static gboolean on_focus_in(GtkWidget*, GdkEventFocus*, gpointer self) noexcept;
    static gboolean on_focus_out(GtkWidget*, GdkEventFocus*, gpointer self) noexcept;
    static void on_set_focus(GtkWindow*, GtkWidget* widget, gpointer self) noexcept;
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self) noexcept;
    static void on_realize(GtkWidget*, gpointer self) noexcept;
    static gboolean run_deferred_clicks(gpointer self) noexcept;
    static gboolean apply_icon(gpointer self) noexcept;

    // Lets go of every native object; safe on a half-made window and twice.
    void release() noexcept;
    friend class ConstructionGuard<FormWindow>;
    void lay_out(int ppi);
    void draw_keypad(cairo_t* cr);
    void make_captions();
    void release_captions() noexcept;
    PangoLayout* caption_of(int index);
    void style_entry();
    bool input_dropped() const noexcept;
    // Keeps a key event to replay after the pending paste: false when none is pending.
    bool keep_key_event(const GdkEvent* event);
    void commit(const std::u16string& characters);
    KeyTarget key_target() const noexcept;
    bool key_press(const GdkEventKey& event);
    // Gives characters that the form left to the entry, as typing them would.
    void type_into_entry(const std::u16string& characters);
    void report_focus() noexcept;
    void report_failure() noexcept;
    void redraw_button(int index) noexcept;

    Form& form_;                 // we don't own it
    SystemClipboard& clipboard_; // we don't own it
    FormView view_;
    Edit* display_ = nullptr;               // the form's edit box; the form owns it
    GtkWidget* window_ = nullptr;           // we own it (a toplevel, destroyed with us)
    GtkWidget* area_ = nullptr;             // the window owns it
    GtkWidget* entry_ = nullptr;            // the area owns it
    GtkIMContext* im_ = nullptr;            // we own it
    GtkCssProvider* entry_style_ = nullptr; // we own it
    std::unique_ptr<Typeface> typeface_;
    std::unique_ptr<EntryPeer> peer_;
    // One caption per button, shaped once per resolution.
    struct Caption {
        PangoLayout* layout = nullptr; // we own it
        std::u16string text;           // what it holds
    };
    std::vector<Caption> captions_;
    ButtonColours colours_;
    std::deque<int> deferred_clicks_;
    guint deferred_source_ = 0;
    GList* pending_icon_ = nullptr; // not ours
    guint icon_source_ = 0;
    bool drawn_ = false;
    bool shown_ = false;
};

} // namespace forms::gtk
