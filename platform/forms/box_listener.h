// What a box blocks while it is up: each form window's view, and the input kept for after a
// paste. Nested: blocked from the first box_opened() until the matching last box_closed().
#pragma once

namespace forms {

class BoxListener {
  public:
    virtual void box_opened() noexcept = 0;
    virtual void box_closed() noexcept = 0;

  protected:
    ~BoxListener() = default;
};

} // namespace forms
