#include "forms/announcements.h"

#include <algorithm>

namespace forms {

void Announcements::raise(const Edit& edit) const noexcept {
    if (announce) {
        announce(edit);
    }
}

bool Announcements::marked(const Edit& edit) const noexcept {
    return std::find(marked_.begin(), marked_.end(), &edit) != marked_.end();
}

void Announcements::written(const Edit& edit) noexcept {
    if (depth_ == 0) {
        raise(edit);
        return;
    }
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

Announcements::Dispatch::Dispatch(Announcements& announcements) noexcept
    : announcements_(announcements) {
    ++announcements_.depth_;
}

Announcements::Dispatch::~Dispatch() {
    announcements_.dispatch_ends();
}

void Announcements::dispatch_ends() noexcept {
    if (--depth_ > 0) {
        return;
    }
    // By index: a box written by an announcement itself is heard at once, past the list.
    for (std::size_t i = 0; i < marked_.size(); ++i) {
        raise(*marked_[i]);
    }
    marked_.clear();
}

} // namespace forms
