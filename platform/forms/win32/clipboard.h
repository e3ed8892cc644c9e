// Win32 shell, clipboard. Implements:
// - forms::Clipboard on the desktop's clipboard: Unicode text in and out;
// - read_for_paste without waiting, answered through a PasteQueue.
//
// The system's clipboard as the component model's Clipboard: Unicode text only.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "forms/clipboard.h"
#include "forms/paste_queue.h"

namespace forms::win32 {

class SystemClipboard final : public Clipboard {
  public:
    // The window that owns what we put on the clipboard: the application's own, which lives
    // as long as the program. Without one nothing can be put there.
    void set_owner(HWND owner) noexcept { owner_ = owner; }

    // Another program may hold the clipboard open for a moment: each operation tries again
    // for up to about 100 ms, then fails with std::runtime_error. While a read of ours still
    // waits for a program that does not render its text (given up, not yet answered), it
    // holds the clipboard open: every operation then fails at once with a message that says
    // so, and none starts another read; all work again once that program answers or ends.
    std::optional<std::u16string> text() override;
    void set_text(std::u16string_view text) override;
    // Reads on a thread of its own and returns at once: a program that renders its text only
    // when asked may answer late or never. The answer comes to the owner window as a
    // message, the give-up after PasteQueue::give_up_after as its timer; both go through
    // queue(), where the loop keeps the input that arrives meanwhile. Throws
    // std::runtime_error when no read can be started.
    void read_for_paste(TextHandler paste) override;
    PasteQueue& queue() noexcept { return queue_; }

    // The owner window's messages that belong to a read: true when the message was one.
    bool handle_message(UINT message, WPARAM wparam, LPARAM lparam) noexcept;

  private:
    HWND owner_ = nullptr; // we don't own it
    PasteQueue queue_;
    std::uint64_t timed_read_ = 0; // the read that the owner window's timer gives up
    // True while a read's thread holds the clipboard open; shared with that thread, which
    // may outlive us.
    std::shared_ptr<std::atomic<bool>> reading_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace forms::win32
