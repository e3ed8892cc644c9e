#include "forms/announcements.h"

#include <algorithm>
#include <utility>

namespace forms {

void Announcements::raise(const Edit& edit) const noexcept {
    if (announce) {
        announce(edit);
    }
}

bool Announcements::marked(const Edit& edit) const noexcept {
    auto in = [&](const std::vector<const Edit*>& list) {
        return std::find(list.begin(), list.end(), &edit) != list.end();
    };
    return in(boxes_) || in(marked_);
}

void Announcements::add(const Edit& edit) {
    boxes_.push_back(&edit);
}

void Announcements::written(const Edit& edit) noexcept {
    if (depth_ == 0) {
        raise(edit);
        return;
    }
    taken_ = true;
    if (marked(edit)) {
        return;
    }
    try {
        marked_.push_back(&edit);
    } catch (...) {
        // No room to remember it: heard now rather than not at all.
        raise(edit);
    }
}

void Announcements::taken() noexcept {
    if (depth_ > 0) {
        taken_ = true;
    }
}

Announcements::Dispatch::Dispatch(Announcements& announcements) noexcept
    : announcements_(announcements) {
    ++announcements_.depth_;
}

Announcements::Dispatch::~Dispatch() {
    announcements_.dispatch_ends();
}

void Announcements::dispatch_ends() noexcept {
    if (--depth_ > 0 || !std::exchange(taken_, false)) {
        return;
    }
    // By index: a box written by an announcement itself is heard at once, past the lists.
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        raise(*boxes_[i]);
    }
    for (std::size_t i = 0; i < marked_.size(); ++i) {
        raise(*marked_[i]);
    }
    marked_.clear();
}

} // namespace forms
