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
    if (!peer->writing_) {
        peer->stale_ = true;
    }
}

const std::u16string& EntryPeer::text() const {
    if (stale_) {
        // GTK's text is UTF-8 that it has checked.
        shown_ = rtl::from_utf8(gtk_entry_get_text(entry_)).value_or(std::u16string());
        stale_ = false;
    }
    return shown_;
}

void EntryPeer::write(const std::u16string& text) {
    const std::string utf8 = rtl::to_utf8(text);
    writing_ = true;
    show_text(entry_, utf8); // one change as a reader hears it, the caret at the end
    writing_ = false;
    shown_ = text;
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
    std::u16string whole = text();
    whole += tail;
    // Only the tail goes in: the entry keeps the rest of its text as it is.
    const std::string utf8 = rtl::to_utf8(tail);
    // At the end by its number: the entry's accessible reports the insertion at the position
    // given, and at -1 a reader would be told of an insertion of nothing.
    auto position = static_cast<gint>(gtk_entry_buffer_get_length(gtk_entry_get_buffer(entry_)));
    writing_ = true;
    gtk_editable_insert_text(GTK_EDITABLE(entry_), utf8.data(), static_cast<gint>(utf8.size()),
                             &position);
    gtk_editable_set_position(GTK_EDITABLE(entry_), -1);
    writing_ = false;
    shown_ = std::move(whole);
    stale_ = false;
}

Selection EntryPeer::selection() const {
    gint start = 0;
    gint end = 0;
    if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(entry_), &start, &end)) {
        start = end = gtk_editable_get_position(GTK_EDITABLE(entry_));
    }
    const std::u16string& whole = text();
    const auto from =
        rtl::units_of_code_points(whole, static_cast<std::size_t>(start < end ? start : end));
    const auto to =
        rtl::units_of_code_points(whole, static_cast<std::size_t>(start < end ? end : start));
    return {from, to - from};
}

void EntryPeer::select(Selection selection) {
    const std::u16string& whole = text();
    const auto start = static_cast<gint>(rtl::code_points_in(whole, selection.start));
    const auto end =
        static_cast<gint>(rtl::code_points_in(whole, selection.start + selection.length));
    // The caret (the bound GTK moves) at the end of the run.
    gtk_editable_select_region(GTK_EDITABLE(entry_), start, end);
}

} // namespace forms::gtk
