// The text a native edit box holds, kept by its peer: read from the box only after it changed
// by other hands, and updated by the peer's own writes without reading it back.
//
// The peer gives the box's reads (NativeText) and does each native write inside one of the
// writes here: the cache changes first (a throw there leaves box and cache as they were),
// then the write runs marked as ours, so that the change notifications it causes are no
// news; a throw from it leaves the cache stale, to be read again from the box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "forms/controls.h"

namespace forms {

// The native box's side.
class NativeText {
  public:
    // The box's whole text.
    virtual std::u16string read() const = 0;
    // A count that moves with each change of the box's text, for a box whose change
    // notifications also come without one; 0 where every notification is a change.
    virtual std::uint64_t revision() const noexcept { return 0; }

  protected:
    ~NativeText() = default;
};

class PeerText {
  public:
    // Starts stale: the first text() reads the box. box must outlive us.
    explicit PeerText(const NativeText& box) noexcept : box_(box) {}

    // What the box holds; the reference holds until the next call on us.
    const std::u16string& text() const;
    // The last text known, without reading the box.
    const std::u16string& cached() const noexcept { return shown_; }

    // The box's notification that its text changed; during our own write it is no news.
    void changed() noexcept;
    // The same for a box that also notifies without a change: none when its revision is the
    // one of the text we hold.
    void changed(std::uint64_t revision) noexcept;

    // Our writes. Each runs write(now) with now the text that the box is to hold afterwards.
    // The box's text becomes text.
    template <class Write> void assign(const std::u16string& text, Write&& write);
    // The box's text gets tail at its end; amortised in time of the tail.
    template <class Write> void append(std::u16string_view tail, Write&& write);
    // The run of the box's text, which lies within it, is replaced by with (which does not
    // point into it); in time of what follows the run's start.
    template <class Write> void replace(Selection run, std::u16string_view with, Write&& write);

  private:
    template <class Write> void write_marked(Write& write);
    void written() noexcept;
    static void release_spare(std::u16string& text) noexcept;

    const NativeText& box_; // we don't own it: the peer is both
    mutable std::u16string shown_;
    mutable bool stale_ = true;
    mutable std::uint64_t revision_ = 0; // of the box's text that shown_ holds
    bool writing_ = false;
};

template <class Write> void PeerText::assign(const std::u16string& text, Write&& write) {
    shown_ = text;
    write_marked(write);
}

template <class Write> void PeerText::append(std::u16string_view tail, Write&& write) {
    this->text();
    shown_ += tail;
    write_marked(write);
}

template <class Write>
void PeerText::replace(Selection run, std::u16string_view with, Write&& write) {
    this->text();
    shown_.replace(run.start, run.length, with);
    write_marked(write);
}

template <class Write> void PeerText::write_marked(Write& write) {
    writing_ = true;
    try {
        write(std::as_const(shown_));
    } catch (...) {
        // The box may hold anything from before to after: it is the truth.
        writing_ = false;
        stale_ = true;
        throw;
    }
    writing_ = false;
    written();
}

} // namespace forms
