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

struct SystemClipboard::Request {
    std::weak_ptr<SystemClipboard*> clipboard;
    std::uint64_t read;
    std::optional<std::u16string> text;
    std::exception_ptr failure;
};

SystemClipboard::~SystemClipboard() {
    stop_timer();
}

void SystemClipboard::stop_timer() noexcept {
    if (timer_ != 0) {
        g_source_remove(timer_);
        timer_ = 0;
    }
}

void SystemClipboard::read_for_paste(TextHandler paste) {
    GtkClipboard* clipboard = desktop_clipboard();
    auto request = std::make_unique<Request>(Request{self_, 0, std::nullopt, nullptr});
    stop_timer();
    request->read = queue_.begin(std::move(paste));
    timed_read_ = request->read;
    timer_ = g_timeout_add(static_cast<guint>(PasteQueue::give_up_after.count()), &time_up, this);
    gtk_clipboard_request_text(clipboard, &received, request.release());
}

void SystemClipboard::received(GtkClipboard*, const gchar* text, gpointer data) noexcept {
    std::unique_ptr<Request> request(static_cast<Request*>(data));
    const std::shared_ptr<SystemClipboard*> alive = request->clipboard.lock();
    if (!alive) {
        return;
    }
    try {
        // GTK hands over UTF-8; a text that is not is taken as no text at all.
        if (text) {
            request->text = rtl::from_utf8(text);
        }
    } catch (...) {
        request->failure = std::current_exception();
    }
    // The paste and the input kept behind it run from the main loop itself, not inside
    // GTK's selection handling: a box that they bring up must take keys as any box does.
    g_idle_add(&answer, request.release());
}

gboolean SystemClipboard::answer(gpointer data) noexcept {
    const std::unique_ptr<Request> request(static_cast<Request*>(data));
    const std::shared_ptr<SystemClipboard*> alive = request->clipboard.lock();
    if (!alive) {
        return G_SOURCE_REMOVE;
    }
    SystemClipboard& self = **alive;
    if (request->read == self.timed_read_) {
        self.stop_timer();
    }
    // A failure (no room for the text): the error box, and nothing pasted.
    self.queue_.answer(request->read, std::move(request->text), request->failure);
    return G_SOURCE_REMOVE;
}

gboolean SystemClipboard::time_up(gpointer data) noexcept {
    auto& self = *static_cast<SystemClipboard*>(data);
    self.timer_ = 0;
    self.queue_.give_up(self.timed_read_);
    return G_SOURCE_REMOVE;
}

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
