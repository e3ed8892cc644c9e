// The accessible objects of a form's window for assistive technology (ATK, heard through
// AT-SPI): the form area, its windowless buttons and the display.
#pragma once

#include <gtk/gtk.h>

#include "forms/form_view.h"

namespace forms::gtk {

// Gives the form area's class its accessible type; from the class's initialisation.
void use_form_accessible(GtkWidgetClass* widget_class) noexcept;

// The area's accessible objects describe the view; entry is the display's widget. Call
// unbind_accessible before the view goes.
void bind_accessible(GtkWidget* area, FormView& view, GtkWidget* entry) noexcept;
void unbind_accessible(GtkWidget* area) noexcept;

// Reports from the window: a button's state changed, input blocking came or went, the
// display's text is to be announced.
void button_state_changed(GtkWidget* area, int button) noexcept;
void blocking_changed(GtkWidget* area) noexcept;
void announce(GtkWidget* area, GtkWidget* entry) noexcept;

} // namespace forms::gtk
