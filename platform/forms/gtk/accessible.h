// How the GTK window is heard through ATK (and AT-SPI): the widget that holds the display and
// draws the keypad gets an accessible whose children are the form's, in its reading order: the
// display (the entry's own accessible, named as the form names it) and one push button per
// windowless button, with its name, key binding, extents where it is drawn, states and the
// action "click", which takes the road of a mouse click.
#pragma once

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include "forms/accessible_tree.h"
#include "forms/button_set.h"
#include "forms/controls.h"
#include "forms/form.h"

namespace forms::gtk {

// What the accessible objects ask of the window. Bounds of controls are in the coordinates of
// the widget given to bind_accessible(), in GTK's (logical) pixels.
class AccessibleHost {
  public:
    virtual ~AccessibleHost() = default;
    virtual Form& form() noexcept = 0;
    virtual const AccessibleTree& accessible_tree() const noexcept = 0;
    virtual ButtonSet& buttons() noexcept = 0;
    // A box is up: every input to the form is dropped.
    virtual bool input_blocked() const noexcept = 0;
    // The native entry of an edit box; nullptr for none.
    virtual GtkWidget* edit_widget(const Edit& edit) const noexcept = 0;
};

// Makes the accessible of every widget of the class the form's (from the widget's class_init).
// The class must be a GtkContainer that holds the form's entries.
void use_form_accessible(GtkWidgetClass* widget_class);

// Binds the widget's accessible to the window; the host must outlive the widget or be unbound
// first. Sets the form's announcement callback. Never throws; false if the widget's class does
// not use the form accessible.
bool bind_accessible(GtkWidget* widget, AccessibleHost& host) noexcept;
// Every later call on the accessible objects fails cleanly.
void unbind_accessible(GtkWidget* widget) noexcept;

// The window reports: a button's state changed (ButtonSet::on_state_change), or a box came up
// or went (every button's sensitivity). Never throw.
void button_state_changed(GtkWidget* widget, int index) noexcept;
void blocking_changed(GtkWidget* widget) noexcept;

} // namespace forms::gtk
