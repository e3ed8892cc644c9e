// The native entry of an edit box: GTK's own entry, whose accessible says that it is a polite
// live region read whole, and how the window replaces what it shows.
// A text of any length: the entry's buffer (entry_buffer.h) holds the whole text and shows
// the entry only a window of about two thousand characters around the caret once the text is
// longer than a few thousand, so that a key costs the same on a display of a million digits
// as on a short one. Every edit through the entry (typing, the context menu, the clipboard,
// a drop) first widens the window to the whole text, so that positions in its signals are
// the whole text's; before the next frame the window is narrowed around the caret again.
// Copy, cut, drag, the primary selection and the accessible text (AtkText) give the whole text.
#pragma once

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <string_view>

namespace forms::gtk {

GType display_entry_get_type();
// A new entry of that type with an unlimited buffer, floating as gtk_entry_new()'s.
GtkWidget* display_entry_new();

// The following take an entry made by display_entry_new(); none of them throws.
// The whole text (UTF-8), valid until the next change.
std::string_view display_text(GtkEntry* entry) noexcept;
// Counts the changes of the text (not of the window onto it).
guint64 display_revision(GtkEntry* entry) noexcept;
// The selection bound and the caret, in characters of the whole text.
void display_selection(GtkEntry* entry, guint& anchor, guint& caret) noexcept;
// Selects characters [anchor, caret) of the whole text (caret may come first), the caret in
// view.
void display_select(GtkEntry* entry, guint anchor, guint caret) noexcept;

// Shows the text (UTF-8) as one change: nothing when it is the text shown, an insertion at the
// end when it extends it, a deletion at the end when it cuts it, otherwise one deletion of the
// whole text and one insertion of the whole new one (so a reader hears a result whole, not
// its changed tail). The caret goes to the end.
void show_text(GtkEntry* entry, std::string_view text) noexcept;

// Appends the text (UTF-8) as one insertion at the end; the caret goes to the end.
void append_to_display(GtkEntry* entry, std::string_view tail) noexcept;

// Deletes the last characters of the text as one deletion at the end, counted without a pass
// over the rest of the text; the caret goes to the end.
void cut_display_end(GtkEntry* entry, guint characters) noexcept;

// A press has been handled (the form's announcement rule): raises a polite announcement of
// the text shown where the system's ATK has one (a newer ATK's "notification" or
// "announcement" signal, found at run time); with ATK 2.46 there is none, and the entry's own
// text change is all that is heard. Never throws; nullptr does nothing.
void announce_display(GtkWidget* entry) noexcept;

} // namespace forms::gtk
