// A text buffer for GtkEntry without GTK's own limit (GTK's default buffer holds at most 65535
// bytes and cuts off what goes beyond), which shows the entry a window of its text: the entry
// reads (get_text, get_length) and lays out only the characters [start, end) of the whole
// text, so that a text of any length costs the entry what its window holds. The window is the
// whole text until set_text_window() narrows it.
// Positions that the entry gives (inserts, deletes) are window positions: 0 stands for the
// text's start and the window's end for the text's end, so that a hidden head or tail goes
// with a change at that edge; any other position is start + position.
#pragma once

#include <gtk/gtk.h>

#include <string_view>

namespace forms::gtk {

// A new buffer (a full reference, the caller's), empty.
GtkEntryBuffer* unlimited_entry_buffer_new() noexcept;
bool is_unlimited_entry_buffer(GtkEntryBuffer* buffer) noexcept;

// Characters [start, end) of the whole text.
struct TextWindow {
    guint start = 0;
    guint end = 0;
};

// The following take a buffer made by unlimited_entry_buffer_new(); none of them throws.
// The whole text (UTF-8) and its number of characters.
std::string_view whole_text(GtkEntryBuffer* buffer) noexcept;
guint whole_length(GtkEntryBuffer* buffer) noexcept;
// Characters [from, to) of the whole text, both cut back to it.
std::string_view whole_slice(GtkEntryBuffer* buffer, guint from, guint to) noexcept;
// Counts the changes of the whole text (a window moved changes nothing).
guint64 text_revision(GtkEntryBuffer* buffer) noexcept;

TextWindow text_window(GtkEntryBuffer* buffer) noexcept;
// Shows the entry the characters [start, end) (cut back to the text): the entry is told of
// the characters that come and go at the window's two ends, as insertions and deletions
// there, and moves its caret and selection with them.
void set_text_window(GtkEntryBuffer* buffer, TextWindow window) noexcept;
// With a span, an insertion at the end that leaves the window longer than twice the span
// shows the entry only the text's last span characters: a long paste is never laid out whole.
void set_window_span(GtkEntryBuffer* buffer, guint span) noexcept;
// The whole text's position of a window position (see above).
guint whole_position(GtkEntryBuffer* buffer, guint window_position) noexcept;

// Gives glibc's free memory back to the system after a long text has gone; glibc keeps it
// otherwise. Never throws.
void release_free_memory() noexcept;

} // namespace forms::gtk
