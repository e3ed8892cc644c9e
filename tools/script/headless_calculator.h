// The calculator without a window, as the scripted tool, the tests and the benchmarks drive
// it: the application object with its boxes recorded and a clipboard of its own (empty at
// first), and the one TQuantora created as at start-up (display "0"). The decimal separator is ","
// while it lives; the one it found is put back when it goes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "U_principal.h"
#include "forms/application.h"
#include "forms/clipboard.h"
#include "rtl/decimal_separator.h"

namespace script {

struct Box {
    enum class Kind { message, error };
    Kind kind;
    std::u16string text;
    bool operator==(const Box&) const = default;
};

// Stands in for the native boxes: records what would have been shown.
class RecordingDialogs : public forms::Dialogs {
  public:
    void show_message(const std::u16string& title, const std::u16string& text) override;
    void show_error(const std::u16string& title, const std::u16string& text) override;
    std::vector<Box> boxes;
};

class HeadlessCalculator {
  public:
    HeadlessCalculator();
    HeadlessCalculator(const HeadlessCalculator&) = delete;
    HeadlessCalculator& operator=(const HeadlessCalculator&) = delete;

    TQuantora& form() noexcept { return form_; }
    const TQuantora& form() const noexcept { return form_; }

    // A typed character, through the window's key event: returns what would reach the
    // focused control (always 0).
    char16_t key(char16_t code);
    void keys(std::u16string_view codes);
    // A key going down with its modifiers, through the window's key-down event: returns
    // what would reach the focused control.
    forms::KeyCode key_down(forms::KeyCode code, forms::ShiftState shift);
    // A click on the keypad button of that name (Sbt0 ... Sbtc); std::invalid_argument for
    // any other name.
    void click(std::u16string_view button_name);
    // Replaces the display text, as the user's own editing in the box does.
    void set_display(const std::u16string& text);
    std::u16string display() const;

    forms::MemoryClipboard& clipboard() noexcept { return clipboard_; }
    const forms::MemoryClipboard& clipboard() const noexcept { return clipboard_; }

    const std::vector<Box>& boxes() const noexcept { return dialogs_.boxes; }
    // For long runs that only count: the boxes recorded so far are dropped.
    void forget_boxes() noexcept { dialogs_.boxes.clear(); }

  private:
    rtl::ScopedDecimalSeparator separator_; // first: put back after everything else is gone
    RecordingDialogs dialogs_;
    forms::MemoryClipboard clipboard_;
    forms::Application application_;
    TQuantora& form_;
};

} // namespace script
