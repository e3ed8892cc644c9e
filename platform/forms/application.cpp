/*
 * Turns failures into messages for the user, passes on news of open boxes to the views that
 * joined, and derives a title from a module path. A failure travels as an exception pointer
 * through failure_message and error_box_text to the dialogs object. The count of open boxes lets a
 * view that joins late receive one box_opened() for each box still up, so the later closes find it
 * balanced.
 */
#include "forms/application.h"

#include <new>
#include <vector>

#include "rtl/errors.h"
#include "rtl/text.h"

namespace forms {

std::u16string error_box_text(const std::u16string& message) {
    // Compares code units, so this is no test for punctuation: "Done!" stays as it is because "!"
    // sorts below ".", while "Done" gains the full stop.
    if (!message.empty() && message.back() > u'.') {
        return message + u'.';
    }
    return message;
}

std::u16string failure_message(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const rtl::Error& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return u"Out of memory";
    } catch (const std::exception& e) {
        return rtl::from_utf8(e.what()).value_or(u"Unknown failure");
    } catch (...) {
        return u"Unknown failure";
    }
}

Application::Application(std::u16string title, Dialogs& dialogs, Clipboard& clipboard)
    : title_(std::move(title)), dialogs_(&dialogs), clipboard_(&clipboard) {}

Application::~Application() {
    // Forms go in reverse order of creation, the main form last.
    while (!forms_.empty()) {
        // The standard does not fix the order in which a vector destroys its elements; popping
        // from the back does.
        forms_.pop_back();
    }
}

void Application::join(BoxListener& view) {
    views_.push_back(&view);
    for (int box = 0; box < open_boxes_; ++box) {
        view.box_opened();
    }
}

void Application::leave(BoxListener& view) noexcept {
    std::erase(views_, &view);
}

void Application::box_opened() noexcept {
    ++open_boxes_;
    for (BoxListener* view : views_) {
        view->box_opened();
    }
}

void Application::box_closed() noexcept {
    // A close without a matching open is dropped, so the count never falls below zero.
    if (open_boxes_ == 0) {
        return;
    }
    --open_boxes_;
    for (BoxListener* view : views_) {
        view->box_closed();
    }
}

void Application::ShowMessage(const std::u16string& text) {
    dialogs_->show_message(title_, text);
}

void Application::ShowException(const std::exception_ptr& failure) noexcept {
    try {
        dialogs_->show_error(title_, error_box_text(failure_message(failure)));
    } catch (...) {
        // Nothing is left to report with: the failure ends here rather than in a callback.
    }
}

std::u16string title_from_module_path(std::u16string_view path, TitleCase letters) {
    const auto slash = path.find_last_of(u"\\/");
    std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    // Without a dot, find gives npos and substr keeps the whole name. "C:\Apps\CALC.v2.exe" is cut
    // to "CALC" here and, with the default letters, ends as "Calc".
    name = name.substr(0, name.find(u'.'));
    std::u16string title(name);
    if (letters.lower_case) {
        letters.lower_case(title, 1);
    } else {
        for (std::size_t i = 1; i < title.size(); ++i) {
            if (title[i] >= u'A' && title[i] <= u'Z') {
                title[i] = static_cast<char16_t>(title[i] + (u'a' - u'A'));
            }
        }
    }
    if (letters.capital_first && !title.empty() && title[0] >= u'a' && title[0] <= u'z') {
        title[0] = static_cast<char16_t>(title[0] - (u'a' - u'A'));
    }
    return title;
}

} // namespace forms
