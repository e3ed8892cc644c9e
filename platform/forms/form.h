// The form base: owns its controls, reads its layout, binds events by name, and is the one
// place where a failure escaping an event handler becomes the error box.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "forms/announcements.h"
#include "forms/application.h"
#include "forms/controls.h"
#include "forms/layout.h"

namespace forms {

// Method and field tables through which the layout reaches a form class by name.
template <class F> struct Published {
    using NotifyMethod = void (F::*)(Object*);
    using KeyPressMethod = void (F::*)(Object*, char16_t&);
    using KeyMethod = void (F::*)(Object*, KeyCode&, ShiftState);
    struct Method {
        std::string_view name;
        std::variant<NotifyMethod, KeyPressMethod, KeyMethod> member;
    };
    struct Field {
        std::u16string_view name;
        std::variant<Edit * F::*, SpeedButton * F::*> member;
    };
    std::span<const Method> methods;
    std::span<const Field> fields;
};

class Form : public Object {
  public:
    Form(Application& application, const Layout& layout);

    Application& application() const noexcept { return application_; }
    const Layout& layout() const noexcept { return layout_; }
    std::span<const std::unique_ptr<Control>> controls() const noexcept { return controls_; }

    NotifyEvent OnCreate;
    KeyPressEvent OnKeyPress;
    KeyEvent OnKeyDown;

    // Event entry points for the native window and for headless drivers. Each catches every
    // failure of the handler and shows it in the error box; none throws.
    void create_event() noexcept;
    void click_event(SpeedButton& button) noexcept;
    // Returns the character that the focused control should still receive: 0 when the key
    // handler consumed it or failed.
    char16_t key_press_event(char16_t key) noexcept;
    // A key went down, before any character that it makes. Returns the key that the focused
    // control should still receive: 0 when the handler consumed it or failed.
    KeyCode key_down_event(KeyCode key, ShiftState shift) noexcept;

    // When its edit boxes are announced: each entry point above is the dispatch of an event.
    Announcements& announcements() noexcept { return announcements_; }

  protected:
    // Creates the layout's controls in order, sets each field of the same name and binds
    // each named handler. A name without a match is a programming error: std::logic_error.
    template <class F> void load_layout(F& self, const Published<F>& published);

  private:
    template <class F>
    static const typename Published<F>::Method& find_method(const Published<F>& published,
                                                            std::string_view name);
    Control& add_control(const ControlSpec& item);
    template <class Body> void run_event(Body&& body) noexcept;

    Application& application_;
    const Layout& layout_;
    std::vector<std::unique_ptr<Control>> controls_;
    Announcements announcements_;
};

[[noreturn]] void layout_binding_error(std::string_view what);

template <class F>
const typename Published<F>::Method& Form::find_method(const Published<F>& published,
                                                       std::string_view name) {
    for (const auto& method : published.methods) {
        if (method.name == name) {
            return method;
        }
    }
    layout_binding_error(name);
}

template <class F> void Form::load_layout(F& self, const Published<F>& published) {
    using NotifyMethod = typename Published<F>::NotifyMethod;
    using KeyPressMethod = typename Published<F>::KeyPressMethod;
    using KeyMethod = typename Published<F>::KeyMethod;
    auto notify = [&](std::string_view name) -> NotifyEvent {
        const auto* m = std::get_if<NotifyMethod>(&find_method(published, name).member);
        if (!m) {
            layout_binding_error(name);
        }
        return [&self, m = *m](Object* sender) { (self.*m)(sender); };
    };

    for (const ControlSpec& item : layout_.controls) {
        Control& control = add_control(item);
        bool bound = false;
        for (const auto& field : published.fields) {
            if (field.name != item.name) {
                continue;
            }
            if (const auto* e = std::get_if<Edit * F::*>(&field.member)) {
                auto* edit = dynamic_cast<Edit*>(&control);
                bound = edit != nullptr;
                self.*(*e) = edit;
            } else if (const auto* b = std::get_if<SpeedButton * F::*>(&field.member)) {
                auto* button = dynamic_cast<SpeedButton*>(&control);
                bound = button != nullptr;
                self.*(*b) = button;
            }
        }
        if (!bound) {
            layout_binding_error("control without a field of its name and kind");
        }
        if (!item.on_click.empty()) {
            auto* button = dynamic_cast<SpeedButton*>(&control);
            if (!button) {
                layout_binding_error(item.on_click);
            }
            button->OnClick = notify(item.on_click);
        }
    }
    if (!layout_.on_create.empty()) {
        OnCreate = notify(layout_.on_create);
    }
    if (!layout_.on_key_press.empty()) {
        const auto* m =
            std::get_if<KeyPressMethod>(&find_method(published, layout_.on_key_press).member);
        if (!m) {
            layout_binding_error(layout_.on_key_press);
        }
        OnKeyPress = [&self, m = *m](Object* sender, char16_t& key) { (self.*m)(sender, key); };
    }
    if (!layout_.on_key_down.empty()) {
        const auto* m = std::get_if<KeyMethod>(&find_method(published, layout_.on_key_down).member);
        if (!m) {
            layout_binding_error(layout_.on_key_down);
        }
        OnKeyDown = [&self, m = *m](Object* sender, KeyCode& key, ShiftState shift) {
            (self.*m)(sender, key, shift);
        };
    }
}

} // namespace forms
