/*
 * Defines a GtkFixed subclass that owns no layout or behaviour: sizes, child places, drawing and
 * pointer handling are asked of its AreaClient. The client pointer is null while the object is
 * being constructed and again after form_area_forget_client, so each use checks it first. Without
 * a client the area asks for size 0, places no child and still swallows its pointer events.
 */
#include "forms/gtk/form_area.h"

#include "forms/gtk/accessible.h"

namespace forms::gtk {
namespace {

// parent must stay first: GTK's pointers to the widget are cast straight to this struct.
struct FormArea {
    GtkFixed parent;
    AreaClient* client; // we don't own it
};

struct FormAreaClass {
    GtkFixedClass parent_class;
};

GtkWidgetClass* parent_widget_class = nullptr;

AreaClient* client_of(GtkWidget* widget) noexcept {
    return reinterpret_cast<FormArea*>(widget)->client;
}

// Minimum and natural size are the same, so the area asks for exactly the client's width and
// offers GTK no smaller one.
void preferred_width(GtkWidget* widget, gint* minimum, gint* natural) noexcept {
    int width = 0;
    int height = 0;
    if (AreaClient* client = client_of(widget)) {
        client->area_size(width, height);
    }
    *minimum = *natural = width;
}

void preferred_height(GtkWidget* widget, gint* minimum, gint* natural) noexcept {
    int width = 0;
    int height = 0;
    if (AreaClient* client = client_of(widget)) {
        client->area_size(width, height);
    }
    *minimum = *natural = height;
}

// Hidden children are skipped; data is the area itself, as passed by size_allocate.
void allocate_child(GtkWidget* child, gpointer data) noexcept {
    auto* widget = static_cast<GtkWidget*>(data);
    AreaClient* client = client_of(widget);
    if (!client || !gtk_widget_get_visible(child)) {
        return;
    }
    // GTK wants a widget's size asked before it is given one.
    gtk_widget_get_preferred_size(child, nullptr, nullptr);
    const Bounds b = client->child_bounds(child);
    GtkAllocation place{b.left, b.top, b.width, b.height};
    gtk_widget_size_allocate(child, &place);
}

// Stands in for GtkFixed's own allocation, which would place children by their gtk_fixed_put
// positions and preferred sizes instead of the client's bounds.
void size_allocate(GtkWidget* widget, GtkAllocation* allocation) noexcept {
    gtk_widget_set_allocation(widget, allocation);
    // Before the widget is realized there is no GdkWindow to move; realizing it later uses the
    // allocation stored above.
    if (gtk_widget_get_realized(widget)) {
        gdk_window_move_resize(gtk_widget_get_window(widget), allocation->x, allocation->y,
                               allocation->width, allocation->height);
    }
    // The area has a window of its own, so children are placed relative to its top left corner and
    // the allocation's x and y are not added.
    gtk_container_forall(GTK_CONTAINER(widget), &allocate_child, widget);
}

gboolean draw(GtkWidget* widget, cairo_t* cr) noexcept {
    if (AreaClient* client = client_of(widget)) {
        // The client draws first and the parent's handler then draws the child widgets, so the
        // entry lies on top.
        client->draw_area(cr);
    }
    return parent_widget_class->draw(widget, cr);
}

// Serves presses and releases alike; the client tells them apart by event.type. TRUE keeps the
// event from going on to the parent widgets.
gboolean button_press(GtkWidget* widget, GdkEventButton* event) noexcept {
    if (AreaClient* client = client_of(widget)) {
        client->button_event(*event);
    }
    return TRUE;
}

gboolean motion_notify(GtkWidget* widget, GdkEventMotion* event) noexcept {
    if (AreaClient* client = client_of(widget)) {
        client->motion_event(*event);
    }
    return TRUE;
}

gboolean leave_notify(GtkWidget* widget, GdkEventCrossing* event) noexcept {
    if (AreaClient* client = client_of(widget)) {
        client->leave_event(*event);
    }
    return TRUE;
}

gboolean grab_broken(GtkWidget* widget, GdkEventGrabBroken*) noexcept {
    if (AreaClient* client = client_of(widget)) {
        client->grab_broken_event();
    }
    return TRUE;
}

// Tab never leads into the area: the display is no tab stop.
gboolean focus(GtkWidget*, GtkDirectionType) noexcept {
    return FALSE;
}

void class_init(gpointer klass, gpointer) noexcept {
    auto* widget_class = static_cast<GtkWidgetClass*>(klass);
    // Saved for draw, which still needs GtkFixed's handler to draw the children.
    parent_widget_class = static_cast<GtkWidgetClass*>(g_type_class_peek_parent(klass));
    widget_class->get_preferred_width = &preferred_width;
    widget_class->get_preferred_height = &preferred_height;
    widget_class->size_allocate = &size_allocate;
    widget_class->draw = &draw;
    widget_class->button_press_event = &button_press;
    widget_class->button_release_event = &button_press;
    widget_class->motion_notify_event = &motion_notify;
    widget_class->leave_notify_event = &leave_notify;
    widget_class->grab_broken_event = &grab_broken;
    widget_class->focus = &focus;
    use_form_accessible(widget_class);
}

void instance_init(GTypeInstance* instance, gpointer) noexcept {
    auto* area = reinterpret_cast<FormArea*>(instance);
    area->client = nullptr;
    auto* widget = reinterpret_cast<GtkWidget*>(instance);
    // With its own window, the area gets pointer events in its own coordinates, which are the
    // form's client coordinates.
    gtk_widget_set_has_window(widget, TRUE);
    gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                      GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK |
                                      GDK_ENTER_NOTIFY_MASK);
}

} // namespace

GType form_area_get_type() noexcept {
    static const GType type = g_type_register_static_simple(
        gtk_fixed_get_type(), "QuantoraFormArea", sizeof(FormAreaClass), &class_init,
        sizeof(FormArea), &instance_init, static_cast<GTypeFlags>(0));
    return type;
}

GtkWidget* form_area_new(AreaClient& client) {
    auto* widget = static_cast<GtkWidget*>(g_object_new(form_area_get_type(), nullptr));
    // Set only after construction, which is why instance_init starts with null and the handlers
    // allow for it.
    reinterpret_cast<FormArea*>(widget)->client = &client;
    return widget;
}

// To be called before the client goes, as the widget may outlive it while GTK or others hold
// references.
void form_area_forget_client(GtkWidget* area) noexcept {
    reinterpret_cast<FormArea*>(area)->client = nullptr;
}

} // namespace forms::gtk
