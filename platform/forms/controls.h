// The portable controls: they hold their state themselves until a native peer is attached.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace forms {

class Clipboard;
class Form;

// Anything that can be the sender of an event.
class Object {
  public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;
};

// A key as pressed, whatever character it makes: Win32's virtual-key numbers, into which
// every shell translates its own.
using KeyCode = std::uint16_t;
namespace keys {
constexpr KeyCode tab = 0x09;
constexpr KeyCode insert = 0x2D;
} // namespace keys

// The modifier keys held down with a key.
struct ShiftState {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

using NotifyEvent = std::function<void(Object* sender)>;
using KeyPressEvent = std::function<void(Object* sender, char16_t& key)>;
using KeyEvent = std::function<void(Object* sender, KeyCode& key, ShiftState shift)>;

struct Bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class Control : public Object {
  public:
    Control(Form& owner, std::u16string name, Bounds bounds);

    Form& owner() const noexcept { return owner_; }
    const std::u16string& name() const noexcept { return name_; }
    const Bounds& bounds() const noexcept { return bounds_; }
    void set_bounds(Bounds bounds) noexcept { bounds_ = bounds; }

    // How assistive technology names the control when read aloud, and the key that acts as
    // it; empty for none.
    std::u16string accessible_name;
    std::u16string keyboard_shortcut;

  private:
    Form& owner_; // we don't own it: the form owns its controls
    std::u16string name_;
    Bounds bounds_;
};

// A run of an edit box's text in UTF-16 code units; length 0 is the caret alone.
struct Selection {
    std::size_t start = 0;
    std::size_t length = 0;
    bool operator==(const Selection&) const = default;
};

// Where a native edit box keeps the text once it exists.
class EditPeer {
  public:
    virtual ~EditPeer() = default;
    // The text on view; the reference holds until the next call on the peer.
    virtual const std::u16string& text() const = 0;
    // Writing the text that the box already holds changes nothing. Any other write leaves
    // the caret at the end of the text, nothing selected.
    virtual void set_text(const std::u16string& text) = 0;
    // The same as set_text(text() + tail).
    virtual void append_text(std::u16string_view tail) = 0;
    // The same as set_text(text() with the run replaced by with); the run lies within the
    // text, and with does not point into it.
    virtual void replace(Selection run, std::u16string_view with) = 0;
    // The selection on view, within the text.
    virtual Selection selection() const = 0;
    // Selects a run that lies within the text and brings its end, the caret, into view.
    virtual void select(Selection selection) = 0;
};

// A single-line edit box: its whole text is read and replaced, and its selection goes to a
// clipboard (a form's boxes use the application's) and comes from it.
class Edit : public Control {
  public:
    // The clipboard is the one that copy, cut and paste use; we don't own it.
    Edit(Form& owner, std::u16string name, Bounds bounds, Clipboard& clipboard);

    bool tab_stop = true;
    int tab_order = 0;

    // The reference holds until the next write (or, with a native peer, the next read).
    const std::u16string& text() const;
    // Writing the text that the box already holds changes nothing on view.
    void set_text(const std::u16string& text);
    // The same as set_text(text() + tail), in time of the tail alone (amortised), so that
    // typing stays linear in the length of the entry.
    void append_text(std::u16string_view tail);
    // The same as set_text(text() with length units from start replaced by with), start and
    // length cut back to the text, in time of the units that move: a change at the end, as
    // Backspace makes, costs no copy of the text. with must not point into the text.
    void replace(std::size_t start, std::size_t length, std::u16string_view with);
    // Runs after each write through set_text, append_text or replace, also one that left the
    // text as it was (the form decides when to announce it to assistive technology). Must not
    // throw.
    std::function<void()> on_written;

    // The selection, kept by the box whether or not it has the focus. Every write through
    // set_text, append_text or replace that changes the text leaves the caret at the end,
    // nothing selected.
    Selection selection() const;
    // Selects length code units from start, both cut back to the text.
    void select(std::size_t start, std::size_t length);

    // The clipboard operations. Each reads or writes the edit box's clipboard and lets
    // its failure through before the text changes, so a failure loses nothing.
    // copy: the selection, or the whole text when nothing is selected, replaces the
    // clipboard's content; an empty text leaves the clipboard alone.
    void copy();
    // cut: the selection goes to the clipboard and leaves the text, the caret where it was;
    // without a selection nothing happens, so no text is lost by a stray key.
    void cut();
    // paste: the first line of the clipboard's text (forms::first_line) takes the place of
    // the selection, or of the whole text when nothing is selected; the caret follows it.
    // With nothing to paste (no text, or an empty first line) nothing changes. The text may
    // come later (Clipboard::read_for_paste): it then goes in as the box stands at that time.
    void paste();

    // The peer takes over the current text; nullptr takes the text and the selection back.
    void attach_peer(EditPeer* peer);
    EditPeer* peer() const noexcept { return peer_; }

  private:
    void paste_text(const std::optional<std::u16string>& pasted);

    Clipboard& clipboard_; // we don't own it
    std::u16string text_;
    Selection selection_;
    EditPeer* peer_ = nullptr; // we don't own it
};

// A push button without a window of its own: it never takes the focus.
class SpeedButton : public Control {
  public:
    using Control::Control;

    std::u16string caption;
    NotifyEvent OnClick;

    // Runs the bound handler with this button as sender, as a completed mouse click does.
    // Failures of the handler propagate to the caller.
    virtual void Click();
    // Runs as each Click() begins, before the handler and also without one (the form then
    // counts the event as one that ran an action, to announce). Must not throw.
    std::function<void()> on_click_begins;
};

} // namespace forms
