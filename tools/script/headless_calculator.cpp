/*
 * Drives a TQuantora through its own event methods: characters, key-downs and button clicks enter
 * as events, while set_display writes the edit box directly. Boxes shown through RecordingDialogs
 * are appended in the order they occur, their titles dropped.
 */
#include "headless_calculator.h"

#include <stdexcept>

#include "rtl/text.h"

namespace script {

void RecordingDialogs::show_message(const std::u16string&, const std::u16string& text) {
    boxes.push_back({Box::Kind::message, text});
}

void RecordingDialogs::show_error(const std::u16string&, const std::u16string& text) {
    boxes.push_back({Box::Kind::error, text});
}

// dialogs_ and clipboard_ are declared before application_, so they exist when it receives them
// and are destroyed after it.
HeadlessCalculator::HeadlessCalculator()
    : separator_(u','), application_(u"Quantora", dialogs_, clipboard_),
      form_(application_.CreateForm<TQuantora>()) {}

char16_t HeadlessCalculator::key(char16_t code) {
    return form_.key_press_event(code);
}

void HeadlessCalculator::keys(std::u16string_view codes) {
    for (const char16_t code : codes) {
        form_.key_press_event(code);
    }
}

forms::KeyCode HeadlessCalculator::key_down(forms::KeyCode code, forms::ShiftState shift) {
    return form_.key_down_event(code, shift);
}

void HeadlessCalculator::click(std::u16string_view button_name) {
    for (const auto& control : form_.controls()) {
        if (control->name() == button_name) {
            // A control of that name that is not a SpeedButton is passed over, and the search can
            // still end in the throw.
            if (auto* button = dynamic_cast<forms::SpeedButton*>(control.get())) {
                form_.click_event(*button);
                return;
            }
        }
    }
    throw std::invalid_argument("no button " + rtl::to_utf8(button_name));
}

void HeadlessCalculator::set_display(const std::u16string& text) {
    form_.edtvalor->set_text(text);
}

std::u16string HeadlessCalculator::display() const {
    return form_.edtvalor->text();
}

} // namespace script
