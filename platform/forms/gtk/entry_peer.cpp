#include "forms/gtk/entry_peer.h"

#include "forms/gtk/display_entry.h"

#include "rtl/text.h"

namespace forms::gtk {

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
    peer->text_.changed(display_revision(peer->entry_));
}

std::u16string EntryPeer::read() const {
    // GTK's text is UTF-8 that it has checked.
    return rtl::from_utf8(display_text(entry_)).value_or(std::u16string());
}

std::uint64_t EntryPeer::revision() const noexcept {
    return display_revision(entry_);
}

const std::u16string& EntryPeer::text() const {
    return text_.text();
}

void EntryPeer::set_text(const std::u16string& text) {
    if (text_.text() == text) {
        return;
    }
    // One change as a reader hears it, the caret at the end.
    text_.assign(text, [this](const std::u16string& now) { show_text(entry_, rtl::to_utf8(now)); });
}

void EntryPeer::append_text(std::u16string_view tail) {
    if (tail.empty()) {
        return;
    }
    // Only the tail goes in: the entry keeps the rest of its text as it is.
    const std::string utf8 = rtl::to_utf8(tail);
    text_.append(tail, [&](const std::u16string&) { append_to_display(entry_, utf8); });
}

void EntryPeer::replace(Selection run, std::u16string_view with) {
    const std::u16string& current = text_.text();
    const std::size_t end = run.start + run.length;
    const bool splits_pair = run.start > 0 && run.start < current.size() &&
                             current[run.start - 1] >= 0xD800 && current[run.start - 1] <= 0xDBFF &&
                             current[run.start] >= 0xDC00 && current[run.start] <= 0xDFFF;
    if (with.empty() && end == current.size() && !splits_pair) {
        // The end cut off, as show_text would cut it, counted over the run alone: a Backspace
        // costs no pass over the text.
        const auto removed = static_cast<guint>(
            rtl::code_points_in(std::u16string_view(current).substr(run.start), run.length));
        text_.replace(run, with, [&](const std::u16string&) { cut_display_end(entry_, removed); });
        return;
    }
    // Edited in place, then shown whole.
    text_.replace(run, with,
                  [this](const std::u16string& now) { show_text(entry_, rtl::to_utf8(now)); });
}

Selection EntryPeer::selection() const {
    guint anchor = 0;
    guint caret = 0;
    display_selection(entry_, anchor, caret);
    const auto start = static_cast<gint>(anchor < caret ? anchor : caret);
    const auto end = static_cast<gint>(anchor < caret ? caret : anchor);
    const std::u16string& whole = text();
    const std::size_t from = rtl::units_of_code_points(whole, static_cast<std::size_t>(start));
    const std::size_t to = rtl::units_of_code_points(whole, static_cast<std::size_t>(end));
    return {from, to - from};
}

void EntryPeer::select(Selection selection) {
    const std::u16string& whole = text();
    const auto start = static_cast<gint>(rtl::code_points_in(whole, selection.start));
    const auto end =
        static_cast<gint>(rtl::code_points_in(whole, selection.start + selection.length));
    // The caret (the bound GTK moves) at the end of the run.
    display_select(entry_, static_cast<guint>(start), static_cast<guint>(end));
}

} // namespace forms::gtk
