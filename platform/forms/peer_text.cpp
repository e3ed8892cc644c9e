#include "forms/peer_text.h"

namespace forms {

const std::u16string& PeerText::text() const {
    if (stale_) {
        shown_ = box_.read();
        release_spare(shown_);
        revision_ = box_.revision();
        stale_ = false;
    }
    return shown_;
}

void PeerText::changed() noexcept {
    if (!writing_) {
        stale_ = true;
    }
}

void PeerText::changed(std::uint64_t revision) noexcept {
    if (!writing_ && revision != revision_) {
        stale_ = true;
    }
}

void PeerText::written() noexcept {
    release_spare(shown_);
    revision_ = box_.revision();
    stale_ = false;
}

void PeerText::release_spare(std::u16string& text) noexcept {
    // A long text's storage goes once a short one takes its place.
    if (text.capacity() > 4096 && text.size() < text.capacity() / 4) {
        try {
            text.shrink_to_fit();
        } catch (...) {
            // No room for the smaller copy: the larger one stays.
        }
    }
}

} // namespace forms
