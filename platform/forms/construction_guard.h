// For a constructor that makes native objects one after another: no destructor runs when it
// fails, so until it says built(), a failure calls the owner's release() (noexcept), which
// takes back whatever was made so far.
#pragma once

namespace forms {

template <class Owner> class ConstructionGuard {
  public:
    explicit ConstructionGuard(Owner& owner) noexcept : owner_(&owner) {}
    ~ConstructionGuard() {
        if (owner_) {
            owner_->release();
        }
    }
    ConstructionGuard(const ConstructionGuard&) = delete;
    ConstructionGuard& operator=(const ConstructionGuard&) = delete;

    void built() noexcept { owner_ = nullptr; }

  private:
    Owner* owner_; // we don't own it
};

} // namespace forms
