// A paste that waits for the clipboard without taking input away. A shell whose clipboard
// answers later (another program owns it) starts the native read with begin() and hands the
// answer to answer(); every input that arrives meanwhile goes through keep() and is kept, in
// order, to run after the paste as if typed after it:
// - answer() pastes the text, then runs the kept input until one of them starts another
//   paste (the rest then waits for that one);
// - an owner that has not answered within give_up_after is given up: the shell's timer calls
//   give_up(), nothing is pasted, the kept input runs; a late answer is ignored;
// - a box that opens drops the kept input, as input typed while a box is up is dropped: the
//   outcome does not hang on how fast the owner answered.
// Nothing here blocks; failures of the paste and of kept input go to on_failure.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "forms/box_listener.h"

namespace forms {

class PasteQueue final : public BoxListener {
  public:
    static constexpr std::chrono::milliseconds give_up_after{1000};

    using Input = std::function<void()>;
    // Receives the clipboard's text, nullopt for none (no text, an owner given up).
    using Paste = std::function<void(std::optional<std::u16string>)>;

    // A failure of the paste or of kept input, caught where it ran. Must not throw.
    std::function<void(std::exception_ptr)> on_failure;

    // A read of the clipboard began for this paste: pending until it is answered or given
    // up. Returns the read's number, for answer() and give_up(). A read begun while another
    // is pending takes its place (the older one's answer is then ignored).
    std::uint64_t begin(Paste paste);
    bool pending() const noexcept { return pending_ != 0; }
    // The owner's answer to a read; ignored unless that read is the pending one. A failure
    // (the answer could not be taken) goes to on_failure, and nothing is pasted.
    void answer(std::uint64_t read, std::optional<std::u16string> text,
                std::exception_ptr failure = nullptr) noexcept;
    // The read's time is up; ignored unless that read is the pending one.
    void give_up(std::uint64_t read) noexcept;

    // True while input must wait: a paste is pending, or kept input is still to run. Input
    // run by the queue itself runs at once.
    bool waiting() const noexcept;
    // Keeps the input when it must wait (true); false: the caller runs it now. Input that
    // finds no room is dropped (still true).
    bool keep(Input input) noexcept;
    // Drops the kept input.
    void drop_kept() noexcept;
    // A box opened: the kept input is dropped, as input typed while a box is up is.
    void box_opened() noexcept override { drop_kept(); }
    void box_closed() noexcept override {}
    std::size_t kept() const noexcept { return kept_.size(); }

  private:
    void finish(std::optional<std::u16string> text) noexcept;
    void run_kept() noexcept;
    void failed(const std::exception_ptr& failure) noexcept;

    std::uint64_t pending_ = 0; // the pending read's number; 0 for none
    std::uint64_t last_ = 0;
    Paste paste_;
    std::deque<Input> kept_;
    bool running_ = false; // kept input (or the paste) is running now
};

} // namespace forms
