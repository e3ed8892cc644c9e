/*
 * Holds input back while a paste waits for its text, then runs the paste and replays the input in
 * order. The number from begin must come back through answer or give_up; a match ends in finish.
 */
#include "forms/paste_queue.h"

#include <utility>

namespace forms {

std::uint64_t PasteQueue::begin(Paste paste) {
    paste_ = std::move(paste);
    pending_ = ++last_;
    return pending_;
}

void PasteQueue::answer(std::uint64_t read, std::optional<std::u16string> text,
                        std::exception_ptr failure) noexcept {
    // A late answer to a replaced read is ignored: once reads 1 and 2 have begun, only 2 matches.
    if (read == 0 || read != pending_) {
        return;
    }
    if (failure) {
        failed(failure);
        text.reset();
    }
    finish(std::move(text));
}

void PasteQueue::give_up(std::uint64_t read) noexcept {
    if (read != 0 && read == pending_) {
        finish(std::nullopt);
    }
}

void PasteQueue::finish(std::optional<std::u16string> text) noexcept {
    // Cleared before the paste runs, so that the paste can itself begin another.
    pending_ = 0;
    Paste paste = std::move(paste_);
    paste_ = nullptr;
    // A finish nested inside a paste or a replayed input leaves the replay to the outer one.
    const bool outer = !running_;
    running_ = true;
    if (paste) {
        try {
            paste(std::move(text));
        } catch (...) {
            failed(std::current_exception());
        }
    }
    if (outer) {
        run_kept();
        running_ = false;
    }
}

void PasteQueue::run_kept() noexcept {
    // Each input runs as typed now; one that starts another paste leaves the rest waiting.
    while (!pending() && !kept_.empty()) {
        Input input = std::move(kept_.front());
        kept_.pop_front();
        try {
            input();
        } catch (...) {
            failed(std::current_exception());
        }
    }
}

bool PasteQueue::waiting() const noexcept {
    // During a replay the remaining input doesn't count as waiting, so a replayed input that calls
    // keep isn't queued again.
    return pending() || (!running_ && !kept_.empty());
}

bool PasteQueue::keep(Input input) noexcept {
    if (!waiting()) {
        return false;
    }
    try {
        kept_.push_back(std::move(input));
    } catch (...) {
        // No room to keep it: it is dropped, as input is while a box is up.
    }
    return true;
}

void PasteQueue::drop_kept() noexcept {
    kept_.clear();
}

void PasteQueue::failed(const std::exception_ptr& failure) noexcept {
    if (on_failure) {
        on_failure(failure);
    }
}

} // namespace forms
