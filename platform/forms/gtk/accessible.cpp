#include "forms/gtk/accessible.h"

namespace forms::gtk {

void use_form_accessible(GtkWidgetClass*) noexcept {}

void bind_accessible(GtkWidget*, FormView&, GtkWidget*) noexcept {}

void unbind_accessible(GtkWidget*) noexcept {}

void button_state_changed(GtkWidget*, int) noexcept {}

void blocking_changed(GtkWidget*) noexcept {}

void announce(GtkWidget*, GtkWidget*) noexcept {}

} // namespace forms::gtk
