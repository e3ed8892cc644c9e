// GTK shell, accessible. Implements:
// - the accessible object of the form's client area and its children, from the FormView;
// - names, roles, states, actions, places and live regions in the platform's terms.
//
// How the GTK window is heard through ATK (and so AT-SPI): the widget that holds the display
// and draws the keypad (the form area) gets an accessible whose children are the form's, in the
// view's reading order: the display as its entry's own accessible (named as the view names
// it) and each windowless button as an ATK push button with the view's name, shortcut (its key
// binding), states and default action ("click"), and extents where the button is drawn. Every
// fact comes from the FormView; this file only translates it. None of these throws.
#pragma once

#include <gtk/gtk.h>

#include "forms/form_view.h"

namespace forms::gtk {

// Makes the accessible of every widget of the class the form's (call from its class_init).
// The class must be a GtkContainer whose coordinates are the form's client coordinates, in
// GTK's (logical) pixels.
void use_form_accessible(GtkWidgetClass* widget_class) noexcept;

// Binds the area's accessible to the view and the display's entry (the view's first edit
// box). The view and the entry must outlive the binding: unbind first.
void bind_accessible(GtkWidget* area, FormView& view, GtkWidget* entry) noexcept;
// Every later call on the buttons' objects fails cleanly (they turn defunct).
void unbind_accessible(GtkWidget* area) noexcept;

// The window reports what the view tells it: a button's look changed (on_button_change), a
// box came up or went (on_blocking_change), a press is to be heard (on_announce).
void button_state_changed(GtkWidget* area, int index) noexcept;
void blocking_changed(GtkWidget* area) noexcept;
void announce(GtkWidget* area, GtkWidget* entry) noexcept;

} // namespace forms::gtk
