#include "forms/controls.h"

namespace forms {

Control::Control(Form& owner, std::u16string name, Bounds bounds)
    : owner_(owner), name_(std::move(name)), bounds_(bounds) {}

const std::u16string& Edit::text() const {
    return peer_ ? peer_->text() : text_;
}

void Edit::set_text(const std::u16string& text) {
    if (peer_) {
        if (peer_->text() != text) {
            peer_->set_text(text);
        }
    } else if (text_ != text) {
        text_ = text;
    }
    if (on_written) {
        on_written();
    }
}

void Edit::append_text(std::u16string_view tail) {
    if (!tail.empty()) {
        if (peer_) {
            peer_->append_text(tail);
        } else {
            text_ += tail;
        }
    }
    if (on_written) {
        on_written();
    }
}

void Edit::attach_peer(EditPeer* peer) {
    if (peer) {
        peer->set_text(text_);
    } else if (peer_) {
        text_ = peer_->text();
    }
    peer_ = peer;
}

void SpeedButton::Click() {
    if (on_click_begins) {
        on_click_begins();
    }
    if (OnClick) {
        OnClick(this);
    }
}

} // namespace forms
