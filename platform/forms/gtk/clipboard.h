// GTK shell, clipboard. Implements:
// - forms::Clipboard on the desktop's clipboard: Unicode text in and out;
// - read_for_paste without waiting, answered through a PasteQueue.
//
// The desktop's clipboard (the CLIPBOARD selection) as the component model's Clipboard.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>

#include "forms/clipboard.h"
#include "forms/paste_queue.h"

namespace forms::gtk {

class SystemClipboard final : public Clipboard {
  public:
    SystemClipboard() = default;
    ~SystemClipboard() override;
    SystemClipboard(const SystemClipboard&) = delete;
    SystemClipboard& operator=(const SystemClipboard&) = delete;

    // Waits for the selection's owner to answer; while it waits, GTK's main loop runs, and
    // waiting() tells the windows to drop the input that arrives meanwhile.
    std::optional<std::u16string> text() override;
    void set_text(std::u16string_view text) override;
    // Asks the owner and returns at once: the answer, or the owner given up after
    // PasteQueue::give_up_after, goes through queue(); the windows keep their input there.
    void read_for_paste(TextHandler paste) override;

    bool waiting() const noexcept { return waiting_ > 0; }
    PasteQueue& queue() noexcept { return queue_; }

  private:
    struct Request;
    static void received(GtkClipboard*, const gchar* text, gpointer request) noexcept;
    static gboolean answer(gpointer request) noexcept;
    static gboolean time_up(gpointer self) noexcept;
    void stop_timer() noexcept;

    PasteQueue queue_;
    int waiting_ = 0;
    std::uint64_t timed_read_ = 0; // the read that the timer gives up
    guint timer_ = 0;
    // Requests still with GTK hold a weak reference: an answer after we are gone is dropped.
    std::shared_ptr<SystemClipboard*> self_ = std::make_shared<SystemClipboard*>(this);
};

} // namespace forms::gtk
