// GTK shell, clipboard. Implements:
// - forms::Clipboard on the desktop's clipboard: Unicode text in and out.
//
// The desktop's clipboard (the CLIPBOARD selection) as the component model's Clipboard.
#pragma once

#include "forms/clipboard.h"

namespace forms::gtk {

class SystemClipboard final : public Clipboard {
  public:
    // Waits for the selection's owner to answer; while it waits, GTK's main loop runs, and
    // waiting() tells the windows to drop the input that arrives meanwhile.
    std::optional<std::u16string> text() override;
    void set_text(std::u16string_view text) override;

    bool waiting() const noexcept { return waiting_ > 0; }

  private:
    int waiting_ = 0;
};

} // namespace forms::gtk
