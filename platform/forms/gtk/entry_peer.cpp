#include "forms/gtk/entry_peer.h"

#include "forms/gtk/display_entry.h"

#include "rtl/text.h"

namespace forms::gtk {
namespace {

// The number of characters (code points) in the first units of a UTF-16 text.
gint characters_in(std::u16string_view text, std::size_t units) noexcept {
    gint count = 0;
    for (std::size_t i = 0; i < units && i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool trailing = unit >= 0xDC00 && unit <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 &&
                              text[i - 1] <= 0xDBFF;
        if (!trailing) {
            ++count;
        }
    }
    return count;
}

// The UTF-16 offset of a character offset.
std::size_t units_before(const std::u16string& text, gint characters) noexcept {
    std::size_t i = 0;
    for (gint seen = 0; seen < characters && i < text.size(); ++seen) {
        const char16_t unit = text[i];
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        i += pair ? 2 : 1;
    }
    return i;
}

} // namespace

EntryPeer::EntryPeer(Edit& edit, GtkEntry* entry) : edit_(edit), entry_(entry) {
    changed_handler_ = g_signal_connect(entry_, "changed", G_CALLBACK(&on_changed), this);
    try {
        edit_.attach_peer(this);
    } catch (...) {
        g_signal_handler_disconnect(entry_, changed_handler_);
        throw;
    }
    attached_ = true;
}

EntryPeer::~EntryPeer() {
    detach();
}

void EntryPeer::detach() noexcept {
    if (!attached_) {
        return;
    }
    attached_ = false;
    try {
        edit_.attach_peer(nullptr);
    } catch (...) {
        // Out of memory while copying the text back: the Edit keeps its last own text.
    }
    g_signal_handler_disconnect(entry_, changed_handler_);
}

void EntryPeer::on_changed(GtkEditable*, gpointer self) noexcept {
    auto* peer = static_cast<EntryPeer*>(self);
    // A window moved over the text changes no text.
    if (!peer->writing_ && display_revision(peer->entry_) != peer->revision_) {
        peer->stale_ = true;
    }
}

const std::u16string& EntryPeer::text() const {
    if (stale_) {
        // GTK's text is UTF-8 that it has checked.
        shown_ = rtl::from_utf8(display_text(entry_)).value_or(std::u16string());
        release_spare(shown_);
        revision_ = display_revision(entry_);
        stale_ = false;
    }
    return shown_;
}

void EntryPeer::release_spare(std::u16string& text) noexcept {
    // A long text's storage goes once a short one takes its place.
    if (text.capacity() > 4096 && text.size() < text.capacity() / 4) {
        try {
            text.shrink_to_fit();
        } catch (...) {
            // No room for the smaller copy: the larger one stays.
        }
    }
}

void EntryPeer::write(const std::u16string& text) {
    const std::string utf8 = rtl::to_utf8(text);
    writing_ = true;
    show_text(entry_, utf8); // one change as a reader hears it, the caret at the end
    writing_ = false;
    shown_ = text;
    release_spare(shown_);
    revision_ = display_revision(entry_);
    stale_ = false;
}

void EntryPeer::set_text(const std::u16string& text) {
    if (this->text() == text) {
        return;
    }
    write(text);
}

void EntryPeer::append_text(std::u16string_view tail) {
    if (tail.empty()) {
        return;
    }
    // Only the tail goes in: the entry keeps the rest of its text as it is.
    const std::string utf8 = rtl::to_utf8(tail);
    text();
    shown_ += tail; // may throw: nothing is shown yet
    writing_ = true;
    append_to_display(entry_, utf8);
    writing_ = false;
    revision_ = display_revision(entry_);
    stale_ = false;
}

void EntryPeer::replace(Selection run, std::u16string_view with) {
    const std::u16string& current = text();
    const std::size_t end = run.start + run.length;
    const bool splits_pair = run.start > 0 && run.start < current.size() &&
                             current[run.start - 1] >= 0xD800 && current[run.start - 1] <= 0xDBFF &&
                             current[run.start] >= 0xDC00 && current[run.start] <= 0xDFFF;
    if (with.empty() && end == current.size() && !splits_pair) {
        // The end cut off, as show_text would cut it, counted over the run alone: a Backspace
        // costs no pass over the text.
        const gint removed =
            characters_in(std::u16string_view(current).substr(run.start), run.length);
        writing_ = true;
        cut_display_end(entry_, static_cast<guint>(removed));
        writing_ = false;
        shown_.erase(run.start);
        release_spare(shown_);
        revision_ = display_revision(entry_);
        return;
    }
    // Edited in place; until it is shown, the entry holds the truth.
    stale_ = true;
    shown_.replace(run.start, run.length, with);
    write(shown_);
}

Selection EntryPeer::selection() const {
    guint anchor = 0;
    guint caret = 0;
    display_selection(entry_, anchor, caret);
    const auto start = static_cast<gint>(anchor < caret ? anchor : caret);
    const auto end = static_cast<gint>(anchor < caret ? caret : anchor);
    const std::u16string& whole = text();
    const std::size_t from = units_before(whole, start);
    const std::size_t to = units_before(whole, end);
    return {from, to - from};
}

void EntryPeer::select(Selection selection) {
    const std::u16string& whole = text();
    const gint start = characters_in(whole, selection.start);
    const gint end = characters_in(whole, selection.start + selection.length);
    // The caret (the bound GTK moves) at the end of the run.
    display_select(entry_, static_cast<guint>(start), static_cast<guint>(end));
}

} // namespace forms::gtk
