/*
 * Fixes a reading order of a form's controls once, in the constructor, then answers lookups and
 * navigation from it. Ids are positions in that order plus one, so stepping to the next or
 * previous child is arithmetic on the id. Moves by place are handed to a scan that reads the
 * controls' bounds afresh, so they follow controls that have moved while the numbering stays as it
 * was.
 */
#include "forms/accessible_tree.h"

#include <algorithm>

namespace forms {
namespace {

// Compares doubled centres to stay in whole numbers: 0 to 5 against 0 to 10 gives 5 for centres
// 2.5 apart. The result is good for ranking only.
int centre_distance(int a_start, int a_size, int b_start, int b_size) noexcept {
    const int d = (2 * a_start + a_size) - (2 * b_start + b_size);
    return d < 0 ? -d : d;
}

// Extents that merely touch don't overlap: 0 to 10 and 10 to 20 fail the second test.
bool overlap(int a_start, int a_size, int b_start, int b_size) noexcept {
    return a_start < b_start + b_size && b_start < a_start + a_size;
}

} // namespace

AccessibleTree::AccessibleTree(std::span<const std::unique_ptr<Control>> controls) {
    std::vector<Control*> rest;
    for (const auto& control : controls) {
        rest.push_back(control.get());
    }
    // Topmost first (the leftmost of equals), so each row is taken whole from its first one.
    std::stable_sort(rest.begin(), rest.end(), [](const Control* a, const Control* b) {
        return a->bounds().top != b->bounds().top ? a->bounds().top < b->bounds().top
                                                  : a->bounds().left < b->bounds().left;
    });
    while (!rest.empty()) {
        const Bounds first = rest.front()->bounds();
        // Membership is tested against the first control only, not chained: with extents 0 to 20,
        // 15 to 35 and 30 to 50, the third starts a new row. Stability keeps the remainder sorted
        // by top for the next pass.
        const auto row_end = std::stable_partition(rest.begin(), rest.end(), [&](const Control* c) {
            return overlap(first.top, first.height, c->bounds().top, c->bounds().height);
        });
        std::stable_sort(rest.begin(), row_end, [](const Control* a, const Control* b) {
            return a->bounds().left < b->bounds().left;
        });
        order_.insert(order_.end(), rest.begin(), row_end);
        rest.erase(rest.begin(), row_end);
    }
}

Control* AccessibleTree::control(int id) const noexcept {
    return id >= 1 && id <= size() ? order_[static_cast<std::size_t>(id - 1)] : nullptr;
}

int AccessibleTree::id_of(const Control& control) const noexcept {
    const auto found = std::find(order_.begin(), order_.end(), &control);
    return found == order_.end() ? self : static_cast<int>(found - order_.begin()) + 1;
}

int AccessibleTree::navigate(int from, Direction direction) const noexcept {
    if (from == self) {
        switch (direction) {
        case Direction::first_child:
            return size() > 0 ? 1 : self;
        case Direction::last_child:
            // With no children this is 0, which is self.
            return size();
        default:
            return self;
        }
    }
    // Unknown ids stop here, since beside() dereferences the control without a check.
    if (!control(from)) {
        return self;
    }
    switch (direction) {
    case Direction::next:
        return from < size() ? from + 1 : self;
    case Direction::previous:
        // From the first child this gives 0, which is self.
        return from - 1;
    case Direction::first_child:
    case Direction::last_child:
        return self; // a child has no children of its own
    default:
        return beside(from, direction);
    }
}

int AccessibleTree::beside(int from, Direction direction) const noexcept {
    const Bounds& s = control(from)->bounds();
    const bool across_rows = direction == Direction::up || direction == Direction::down;
    int best = self;
    int best_gap = 0;
    int best_across = 0;
    for (int id = 1; id <= size(); ++id) {
        if (id == from) {
            continue;
        }
        const Bounds& c = control(id)->bounds();
        int gap = 0;
        int across = 0;
        if (across_rows) {
            if (!overlap(s.left, s.width, c.left, c.width)) {
                continue;
            }
            // Measured between facing edges: from top 10, height 20, a control at top 35 is 5
            // below.
            gap = direction == Direction::down ? c.top - (s.top + s.height)
                                               : s.top - (c.top + c.height);
            across = centre_distance(s.left, s.width, c.left, c.width);
        } else {
            if (!overlap(s.top, s.height, c.top, c.height)) {
                continue;
            }
            gap = direction == Direction::right ? c.left - (s.left + s.width)
                                                : s.left - (c.left + c.width);
            across = centre_distance(s.top, s.height, c.top, c.height);
        }
        // A negative gap means the control lies on the other side or overlaps along the direction;
        // touching edges, gap 0, still count.
        if (gap < 0) {
            continue;
        }
        // Strict comparisons leave a full tie with the lower id.
        if (best == self || gap < best_gap || (gap == best_gap && across < best_across)) {
            best = id;
            best_gap = gap;
            best_across = across;
        }
    }
    return best;
}

} // namespace forms
