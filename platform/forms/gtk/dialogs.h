// The application's boxes: modal GTK message dialogs over the main window, captioned with the
// application title, with one OK button; the error icon for errors, none for messages.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "forms/application.h"

namespace forms::gtk {

class MessageDialogs final : public Dialogs {
  public:
    // Each box returns when the user closes it. on_box_opened and on_box_closed run around
    // it (the window's view drops input meanwhile); both must not throw.
    void show_message(const std::u16string& title, const std::u16string& text) override;
    void show_error(const std::u16string& title, const std::u16string& text) override;

    // The window the boxes stand over; nullptr for none. We don't own it.
    void set_parent(GtkWindow* parent) noexcept { parent_ = parent; }
    // Closes the box that is up, as its OK button does, and lets no other come up: the
    // program is ending.
    void close_all() noexcept;
    bool box_up() const noexcept { return open_ != nullptr; }
    // Whether the window is a box that is up.
    bool is_box(const GdkWindow* window) const noexcept;
    // Asks the innermost box up to close, as the window manager's close does (Alt+F4).
    void close_box() noexcept;

    std::function<void()> on_box_opened;
    std::function<void()> on_box_closed;

  private:
    void show(const std::u16string& title, const std::u16string& text, GtkMessageType type);

    GtkWindow* parent_ = nullptr;
    GtkWidget* open_ = nullptr; // the innermost box up; GTK owns it
    bool closing_ = false;
};

} // namespace forms::gtk
