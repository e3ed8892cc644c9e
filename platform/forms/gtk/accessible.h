// How the GTK window is heard through ATK (and so AT-SPI): the widget that holds the display
// and draws the keypad gets an accessible whose children are the form's, in the view's reading
// order: each edit box as its entry's own accessible (named as the view names it) and each
// windowless button as an ATK push button with the view's name, shortcut (its key binding),
// states and default action ("click"), and extents where the button is drawn. Every fact comes
// from the FormView; this file only translates it.
#pragma once

#include <gtk/gtk.h>

#include "forms/controls.h"
#include "forms/form_view.h"

namespace forms::gtk {

// What the accessible objects ask of the window. Control bounds are in the coordinates of the
// widget given to bind_accessible(), in GTK's (logical) pixels.
class AccessibleHost {
  public:
    virtual ~AccessibleHost() = default;
    virtual FormView& view() noexcept = 0;
    // The native entry of an edit box; nullptr for none.
    virtual GtkWidget* edit_widget(const Edit& edit) const noexcept = 0;
};

// Makes the accessible of every widget of the class the form's (call from its class_init).
// The class must be a GtkContainer; the form's entries are its children.
void use_form_accessible(GtkWidgetClass* widget_class);

// Binds the widget's accessible to the window. The view's on_button_change,
// on_blocking_change and on_announce are chained (set the window's own first): the objects
// then report state changes and announcements themselves. The host must outlive the widget or
// be unbound first. False, with nothing changed, when the widget's class does not use the form
// accessible or memory runs out. Never throws.
bool bind_accessible(GtkWidget* widget, AccessibleHost& host) noexcept;
// Gives the view its callbacks back; every later call on the objects fails cleanly (defunct).
void unbind_accessible(GtkWidget* widget) noexcept;

} // namespace forms::gtk
