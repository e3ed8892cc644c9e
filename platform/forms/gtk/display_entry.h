// The native entry of an edit box as assistive technology hears it: GTK's own entry, whose
// accessible is GTK's (a text whose text is what it shows) and says that it is a polite live
// region read whole, and how the window replaces what it shows.
#pragma once

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <string_view>

namespace forms::gtk {

GType display_entry_get_type();
// A new entry of that type, floating as gtk_entry_new()'s.
GtkWidget* display_entry_new();

// Shows the text (UTF-8) as one change: nothing when it is the text shown, an insertion at the
// end when it extends it, a deletion at the end when it cuts it, otherwise one deletion of the
// whole text and one insertion of the whole new one (so a reader hears a result whole, not
// its changed tail). The caret goes to the end. Never throws.
void show_text(GtkEntry* entry, std::string_view text) noexcept;

// A press has been handled (the form's announcement rule): raises a polite announcement of
// the text shown where the system's ATK has one (a newer ATK's "notification" or
// "announcement" signal, found at run time); with ATK 2.46 there is none, and the entry's own
// text change is all that is heard. Never throws; nullptr does nothing.
void announce_display(GtkWidget* entry) noexcept;

} // namespace forms::gtk
