// The native peer of an Edit: a single-line EDIT child of the form's window. While it
// exists it holds the Edit's text. Its characters pass the form's key preview first; its
// own editing keys and context menu are left to it.
#pragma once

#include <windows.h>

#include <string>

#include "forms/controls.h"

namespace forms::win32 {

class FormWindow;

class EditWindow final : public EditPeer {
  public:
    // Creates the EDIT on parent at the Edit's bounds and takes over the Edit's text. Throws
    // std::runtime_error when the EDIT cannot be created.
    EditWindow(FormWindow& form, Edit& edit, HWND parent, HFONT font);
    // Gives the text back to the Edit; the EDIT itself goes with its parent.
    ~EditWindow() override;
    EditWindow(const EditWindow&) = delete;
    EditWindow& operator=(const EditWindow&) = delete;

    HWND handle() const noexcept { return handle_; }
    Edit& edit() const noexcept { return edit_; }

    // The EDIT's text, read from it only after it changed by other hands than ours.
    const std::u16string& text() const override;
    // After every write the box shows the text as a fresh box with the caret at its end: from
    // its first character when it fits, by its end when it is longer than the box. Nothing is
    // left to undo and the text counts as unmodified, as after WM_SETTEXT.
    void set_text(const std::u16string& text) override;
    void append_text(std::u16string_view tail) override;
    void replace(Selection run, std::u16string_view with) override;
    Selection selection() const override;
    void select(Selection selection) override;
    // Moves the EDIT to the Edit's bounds, drawn in the font (after a change of resolution).
    void place(HFONT font) noexcept;
    // The EDIT reported a change of its text (EN_CHANGE).
    void text_changed() noexcept;

    // Hands the text back to the Edit while the EDIT still exists; called when the form's
    // window is being destroyed.
    void detach() noexcept;

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam,
                                      LPARAM lparam) noexcept;
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
    void write_whole(const std::u16string& text);
    // Replaces the EDIT's units from start to end (the end of its text) by tail.
    void replace_from(std::size_t start, std::size_t end, const std::u16string& tail);

    FormWindow& form_; // we don't own it: the form's window owns us
    Edit& edit_;       // we don't own it: the form owns its controls
    HWND handle_ = nullptr;
    WNDPROC original_ = nullptr;
    bool attached_ = false;
    // What the EDIT holds, unless stale_: then it changed since and is read again.
    mutable std::u16string shown_;
    mutable bool stale_ = false;
    bool writing_ = false; // our own write is under way: its EN_CHANGE is no news
};

} // namespace forms::win32
