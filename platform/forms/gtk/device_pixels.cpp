/*
 * Replaces the extents an accessible reports with the same extents multiplied by the widget's
 * scale factor. The position and size come from the parent type's AtkComponent and are scaled
 * afterwards.
 */
#include "forms/gtk/device_pixels.h"

#include <initializer_list>

#include "forms/gtk/type_callbacks.h"

namespace forms::gtk {
namespace {

void device_extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                    AtkCoordType coord_type) {
    *x = *y = *width = *height = G_MININT;
    // The parent type's own answer, in logical pixels.
    const GType parent = g_type_parent(G_OBJECT_TYPE(component));
    // The lookup starts at the parent of the instance's own type: asking the instance's own
    // interface would find this function again and recurse.
    auto* parent_class = static_cast<GTypeClass*>(g_type_class_peek(parent));
    auto* logical = parent_class ? static_cast<AtkComponentIface*>(
                                       g_type_interface_peek(parent_class, ATK_TYPE_COMPONENT))
                                 : nullptr;
    if (!logical || !logical->get_extents) {
        return;
    }
    logical->get_extents(component, x, y, width, height, coord_type);
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(component));
    if (widget) {
        to_device_pixels(widget, x, y, width, height);
    }
}

void component_init(AtkComponentIface* iface, gpointer) {
    iface->get_extents = device_extents;
}

} // namespace

void to_device_pixels(GtkWidget* widget, gint* x, gint* y, gint* width, gint* height) noexcept {
    const gint scale = gtk_widget_get_scale_factor(widget);
    // With scale 2, the extents 10, 20, 100, 30 become 20, 40, 200, 60.
    for (gint* value : {x, y, width, height}) {
        if (*value != G_MININT) {
            *value *= scale;
        }
    }
}

void use_device_extents(GType type) noexcept {
    const GInterfaceInfo component{interface_init_of(component_init), nullptr, nullptr};
    // GObject starts the subclass's interface table as a copy of the parent's, so component_init
    // replaces get_extents and the other entries stay inherited.
    g_type_add_interface_static(type, ATK_TYPE_COMPONENT, &component);
}

} // namespace forms::gtk
