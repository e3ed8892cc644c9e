/*
 * Moves text between the desktop's CLIPBOARD selection and the component model, as UTF-8 on GTK's
 * side and UTF-16 on the caller's.
 */
#include "forms/gtk/clipboard.h"

#include <gtk/gtk.h>

#include <memory>
#include <stdexcept>

#include "rtl/text.h"

namespace forms::gtk {
namespace {

GtkClipboard* desktop_clipboard() {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (!clipboard) {
        throw std::runtime_error("The clipboard could not be opened");
    }
    return clipboard;
}

struct GFreeDeleter {
    void operator()(gchar* text) const noexcept { g_free(text); }
};

} // namespace

std::optional<std::u16string> SystemClipboard::text() {
    GtkClipboard* clipboard = desktop_clipboard();
    // A count, not a flag: the wait runs the main loop, where a second read can start inside the
    // first, and waiting() must hold until the outer one ends.
    ++waiting_;
    const std::unique_ptr<gchar, GFreeDeleter> text(gtk_clipboard_wait_for_text(clipboard));
    --waiting_;
    if (!text) {
        return std::nullopt;
    }
    // GTK hands over UTF-8; a text that is not is taken as no text at all.
    return rtl::from_utf8(text.get());
}

void SystemClipboard::set_text(std::u16string_view text) {
    const std::string utf8 = rtl::to_utf8(text);
    // GTK takes the length as a gint and reads a negative one as "up to the NUL", so the size is
    // checked before the cast.
    if (utf8.size() > static_cast<std::size_t>(G_MAXINT)) {
        throw std::runtime_error("The text is too long for the clipboard");
    }
    gtk_clipboard_set_text(desktop_clipboard(), utf8.data(), static_cast<gint>(utf8.size()));
}

} // namespace forms::gtk
