// A GtkEntry as the native peer of an Edit: the text on view in UTF-16, read back after the
// user edits it, written whole, selections in UTF-16 units over GTK's character offsets.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "forms/controls.h"

namespace forms::gtk {

class EntryPeer final : public EditPeer {
  public:
    // Takes the edit's text into the entry; the entry must outlive the peer's attachment
    // (detach() before it goes).
    EntryPeer(Edit& edit, GtkEntry* entry);
    ~EntryPeer() override;
    EntryPeer(const EntryPeer&) = delete;
    EntryPeer& operator=(const EntryPeer&) = delete;

    // Gives the text back to the edit and lets go of the entry. Never throws.
    void detach() noexcept;
    GtkEntry* entry() const noexcept { return entry_; }

    const std::u16string& text() const override;
    void set_text(const std::u16string& text) override;
    void append_text(std::u16string_view tail) override;
    void replace(Selection run, std::u16string_view with) override;
    Selection selection() const override;
    void select(Selection selection) override;

  private:
    static void on_changed(GtkEditable* editable, gpointer self) noexcept;
    void write(const std::u16string& text);
    static void release_spare(std::u16string& text) noexcept;

    Edit& edit_;
    GtkEntry* entry_; // we don't own it: its parent does
    gulong changed_handler_ = 0;
    bool attached_ = false;
    bool writing_ = false;
    mutable bool stale_ = false;
    mutable guint64 revision_ = 0; // of the entry's text that shown_ holds
    mutable std::u16string shown_;
};

} // namespace forms::gtk
