// The children of a form as assistive technology walks them. They are numbered once, when the
// tree is made, in reading order: row by row from the top, left to right within a row, a row
// being the controls whose extents overlap the height of its topmost one. Ids run from 1 to
// size(); 0 is the form itself. Navigation: next and previous in that order, the form's first
// and last child, and up, down, left and right by place, from the controls' bounds as they
// are then (so at any scale).
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "forms/controls.h"

namespace forms {

class AccessibleTree {
  public:
    static constexpr int self = 0;

    enum class Direction { next, previous, first_child, last_child, up, down, left, right };

    // A form's controls (Form::controls()) at their bounds now; they must outlive the tree.
    explicit AccessibleTree(std::span<const std::unique_ptr<Control>> controls);

    int size() const noexcept { return static_cast<int>(order_.size()); }
    // The control of a child id; nullptr for the form itself and for an id out of range.
    Control* control(int id) const noexcept;
    // self for a control that is no child of the form.
    int id_of(const Control& control) const noexcept;

    // The child reached from `from` (a child id or self), or self when there is none there:
    // navigation never leads to the form itself. By place, the nearest control on that side
    // that overlaps `from` across the direction: the closest edge first, then the closest
    // centre across, then the earlier in reading order.
    int navigate(int from, Direction direction) const noexcept;

  private:
    int beside(int from, Direction direction) const noexcept;

    std::vector<Control*> order_; // order_[id - 1]; we don't own them: the form does
};

} // namespace forms
