/*
 * Shows the form to ATK as one accessible whose children are an object for each windowless button
 * and the display entry's own accessible. bind_accessible builds a Binding that the form's
 * accessible owns and the buttons point back to; the ATK callbacks go through it to the FormView
 * and read the state as it is when asked. Changes travel the other way through
 * button_state_changed, blocking_changed and announce, which do nothing while no view is bound.
 * Unbinding clears the view pointer: the form then answers with GTK's own children, and buttons
 * that a client still holds report themselves defunct. use_form_accessible has to come before the
 * widget's accessible is first created.
 */
#include "forms/gtk/accessible.h"

#include <memory>
#include <string>
#include <vector>

#include "forms/gtk/device_pixels.h"
#include "forms/gtk/display_entry.h"
#include "forms/gtk/type_callbacks.h"
#include "rtl/text.h"

namespace forms::gtk {
namespace {

// Declared ahead because a button points at its binding while the binding lists the buttons.
struct Binding;

// One windowless button as ATK sees it.
struct ButtonAccessible {
    // GObject needs the parent structure as the first member, so that one pointer serves as both
    // types.
    AtkObject parent;
    Binding* binding; // nullptr once unbound; the form accessible owns it
    int id;           // the view's child id
    char* keybinding; // owned; what get_keybinding hands out
};

struct ButtonAccessibleClass {
    AtkObjectClass parent_class;
};

struct FormAccessible {
    GtkContainerAccessible parent;
    Binding* binding; // owned
};

struct FormAccessibleClass {
    GtkContainerAccessibleClass parent_class;
};

// What the form's accessible knows of the window, and the buttons' objects it hands out.
struct Binding {
    FormView* view;                   // we don't own it; nullptr once unbound
    GtkWidget* entry;                 // the display's; we don't own it
    AtkObject* self;                  // the form accessible; it owns us
    std::vector<AtkObject*> children; // by id - 1; a button's object (one reference) or nullptr
    std::vector<bool> pressed;        // by id - 1: as last reported
};

GType button_accessible_get_type();
GType form_accessible_get_type();

ButtonAccessible* as_button(gpointer object) {
    // The cast macro warns about a wrong type but still returns the pointer, so accessibles
    // fetched from a widget are tested with is_form() first.
    return G_TYPE_CHECK_INSTANCE_CAST(object, button_accessible_get_type(), ButtonAccessible);
}

FormAccessible* as_form(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, form_accessible_get_type(), FormAccessible);
}

bool is_form(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_TYPE(object, form_accessible_get_type());
}

// The binding of a widget's form accessible; nullptr for none.
Binding* binding_of(GtkWidget* widget) noexcept {
    if (!widget) {
        return nullptr;
    }
    // Creates the accessible on first use and returns it without a new reference, so nothing is
    // released here.
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    return accessible && is_form(accessible) ? as_form(accessible)->binding : nullptr;
}

GtkWidget* widget_of(const Binding& binding) noexcept {
    // GTK returns null here once the widget is gone although the accessible may live on, so
    // callers test the result.
    return gtk_accessible_get_widget(GTK_ACCESSIBLE(binding.self));
}

// The view of a bound button; nullptr once unbound.
FormView* view_of(const ButtonAccessible& button) noexcept {
    return button.binding ? button.binding->view : nullptr;
}

// --- the buttons -------------------------------------------------------------------------

gint button_get_index_in_parent(AtkObject* object) {
    const ButtonAccessible& button = *as_button(object);
    // ATK counts children from 0 and the view's ids start at 1: id 3 is index 2. An unbound button
    // has no place any more and answers -1.
    return view_of(button) ? button.id - 1 : -1;
}

AtkStateSet* button_ref_state_set(AtkObject* object) {
    // Starts from an empty set without asking the parent class, and the caller receives the
    // reference.
    AtkStateSet* set = atk_state_set_new();
    const ButtonAccessible& button = *as_button(object);
    const FormView* view = view_of(button);
    if (!view) {
        // Stands alone in the set: without a view there is no other state to read.
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    GtkWidget* widget = widget_of(*button.binding);
    // Visible means the widget is set to be shown; showing also needs it to be mapped, so it is
    // tested inside.
    if (widget && gtk_widget_get_visible(widget)) {
        atk_state_set_add_state(set, ATK_STATE_VISIBLE);
        if (gtk_widget_get_mapped(widget)) {
            atk_state_set_add_state(set, ATK_STATE_SHOWING);
        }
    }
    const AccessibleStates states = view->states(button.id);
    if (!states.unavailable) {
        atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
        atk_state_set_add_state(set, ATK_STATE_ENABLED);
    }
    // Both states go together here, as they do in button_state_changed(), so a client that asks
    // and one that listens get the same picture.
    if (states.pressed) {
        atk_state_set_add_state(set, ATK_STATE_PRESSED);
        atk_state_set_add_state(set, ATK_STATE_ARMED);
    }
    if (states.focusable) {
        atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
    }
    if (states.focused) {
        atk_state_set_add_state(set, ATK_STATE_FOCUSED);
    }
    return set;
}

void button_finalize(GObject* object) {
    g_free(as_button(object)->keybinding);
    // The parent's finalize must still run to free what AtkObject itself holds. Its class can be
    // peeked without a reference because this object's class derives from it and keeps it loaded.
    G_OBJECT_CLASS(g_type_class_peek(ATK_TYPE_OBJECT))->finalize(object);
}

// Extents: the widget's place plus the button's bounds in it as the window lays it out now, in
// the screen's pixels.
void button_get_extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                        AtkCoordType coord_type) {
    *x = *y = *width = *height = G_MININT;
    const ButtonAccessible& button = *as_button(component);
    const FormView* view = view_of(button);
    GtkWidget* widget = view ? widget_of(*button.binding) : nullptr;
    // The G_MININT already stored in the four outputs remains the answer for an unbound button, or
    // for a widget that has no window yet.
    if (!widget || !gtk_widget_get_realized(widget)) {
        return;
    }
    const Bounds b = view->bounds(button.id);
    gint left = b.left;
    gint top = b.top;
    // Bounds within the area are already relative to the parent. Otherwise the offsets add up: a
    // button at 10, in an area 5 into a toplevel whose origin is at 100, has left 15 in the window
    // and 115 on the screen.
    if (coord_type != ATK_XY_PARENT) {
        GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
        if (!gtk_widget_translate_coordinates(widget, toplevel, b.left, b.top, &left, &top)) {
            return;
        }
        if (coord_type == ATK_XY_SCREEN) {
            int origin_x = 0;
            int origin_y = 0;
            gdk_window_get_origin(gtk_widget_get_window(toplevel), &origin_x, &origin_y);
            left += origin_x;
            top += origin_y;
        }
    }
    *x = left;
    *y = top;
    *width = b.width;
    *height = b.height;
    // Converted last, once the widget offset, the window origin and the size are all in GTK's own
    // units.
    to_device_pixels(widget, x, y, width, height);
}

gboolean button_grab_focus(AtkComponent*) {
    return FALSE; // the keypad never takes the focus
}

void button_component_init(AtkComponentIface* iface, gpointer) {
    iface->get_extents = button_get_extents;
    iface->grab_focus = button_grab_focus;
}

// TRUE only when the view accepted the click; a wrong index, an unbound button or an open box
// gives FALSE.
gboolean button_do_action(AtkAction* action, gint i) {
    ButtonAccessible& button = *as_button(action);
    FormView* view = view_of(button);
    // The window queues the click (the view's defer_click), as a mouse click is queued: the
    // caller returns before any box that the click brings.
    return i == 0 && view && view->default_action(button.id) == ActionResult::done;
}

gint button_get_n_actions(AtkAction* action) {
    const ButtonAccessible& button = *as_button(action);
    const FormView* view = view_of(button);
    // Drops to 0 once the button is unbound, so a client that still holds the object finds nothing
    // to invoke.
    return view && view->has_default_action(button.id) ? 1 : 0;
}

const gchar* button_action_name(AtkAction*, gint i) {
    // A string literal, which the caller may keep and must not free; it needs no binding.
    return i == 0 ? "click" : nullptr;
}

const gchar* button_action_description(AtkAction*, gint i) {
    return i == 0 ? "Clicks the button" : nullptr;
}

const gchar* button_get_keybinding(AtkAction* action, gint i) {
    ButtonAccessible& button = *as_button(action);
    const FormView* view = view_of(button);
    if (i != 0 || !view) {
        return nullptr;
    }
    // ATK's caller doesn't free the result, so the string has to live in the object. It is made on
    // the first request and kept until button_finalize().
    if (!button.keybinding) {
        // No exception may cross into the C code that calls this.
        try {
            const std::string key = rtl::to_utf8(view->shortcut(button.id));
            if (key.empty()) {
                // Nothing is stored for an empty shortcut, so the view is asked again next time.
                return nullptr;
            }
            button.keybinding = g_strdup(key.c_str());
        } catch (...) {
            return nullptr;
        }
    }
    return button.keybinding;
}

void button_action_init(AtkActionIface* iface, gpointer) {
    iface->do_action = button_do_action;
    iface->get_n_actions = button_get_n_actions;
    iface->get_name = button_action_name;
    iface->get_localized_name = button_action_name;
    iface->get_description = button_action_description;
    iface->get_keybinding = button_get_keybinding;
}

// Name, role and parent aren't overridden: AtkObject answers them from the values that
// bind_accessible() stores in each object.
void button_class_init(ButtonAccessibleClass* klass, gpointer) {
    AtkObjectClass* atk_class = ATK_OBJECT_CLASS(klass);
    atk_class->get_index_in_parent = button_get_index_in_parent;
    atk_class->ref_state_set = button_ref_state_set;
    G_OBJECT_CLASS(klass)->finalize = button_finalize;
}

void button_instance_init(ButtonAccessible* button, gpointer) {
    // A button without a binding reads as defunct, so the object is consistent before
    // bind_accessible() fills it in.
    button->binding = nullptr;
    button->id = AccessibleTree::self;
    button->keybinding = nullptr;
}

GType button_accessible_get_type() {
    // The static initialiser runs once, which matters because GObject refuses a second type of the
    // same name. Adding the interfaces inside it means that no instance can exist without them.
    static const GType type = [] {
        const GType registered = g_type_register_static_simple(
            ATK_TYPE_OBJECT, "FormsGtkButtonAccessible", sizeof(ButtonAccessibleClass),
            class_init_of(button_class_init), sizeof(ButtonAccessible),
            instance_init_of(button_instance_init), GTypeFlags{});
        const GInterfaceInfo component{interface_init_of(button_component_init), nullptr, nullptr};
        const GInterfaceInfo action{interface_init_of(button_action_init), nullptr, nullptr};
        g_type_add_interface_static(registered, ATK_TYPE_COMPONENT, &component);
        g_type_add_interface_static(registered, ATK_TYPE_ACTION, &action);
        return registered;
    }();
    return type;
}

// --- the form ----------------------------------------------------------------------------

AtkObjectClass* form_parent_class() {
    return ATK_OBJECT_CLASS(g_type_class_peek(GTK_TYPE_CONTAINER_ACCESSIBLE));
}

gint form_get_n_children(AtkObject* object) {
    const Binding* binding = as_form(object)->binding;
    if (!binding || !binding->view) {
        return form_parent_class()->get_n_children(object);
    }
    // Counts the view's children, edit boxes included, so that index i always stands for id i + 1.
    return static_cast<gint>(binding->children.size());
}

AtkObject* form_ref_child(AtkObject* object, gint i) {
    const Binding* binding = as_form(object)->binding;
    if (!binding || !binding->view) {
        return form_parent_class()->ref_child(object, i);
    }
    if (i < 0 || static_cast<std::size_t>(i) >= binding->children.size()) {
        return nullptr;
    }
    if (AtkObject* button = binding->children[static_cast<std::size_t>(i)]) {
        // ref_child gives its caller a reference to release, hence the extra one here and on the
        // entry's accessible below.
        return ATK_OBJECT(g_object_ref(button));
    }
    const Control* control = binding->view->tree().control(i + 1);
    // Only the first edit box has a GTK widget behind it, and that widget's own accessible stands
    // in as the child.
    if (binding->entry && control && control == binding->view->first_edit()) {
        return ATK_OBJECT(g_object_ref(gtk_widget_get_accessible(binding->entry)));
    }
    return nullptr;
}

// The buttons' objects turn defunct and go.
void release(Binding& binding) noexcept {
    // Cleared before the notifications, so that a listener calling back into the form already
    // finds it unbound.
    binding.view = nullptr;
    for (AtkObject* object : binding.children) {
        if (object) {
            // Must come before the notification, whose listeners may read the state set and should
            // find it defunct. It also keeps a button that a client still holds from pointing at a
            // deleted Binding.
            as_button(object)->binding = nullptr;
            atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
            // Gives up the reference from g_object_new(); the object lives on while a client holds
            // its own.
            g_object_unref(object);
        }
    }
    binding.children.clear();
}

void form_finalize(GObject* object) {
    FormAccessible& form = *as_form(object);
    // Covers an accessible that goes while still bound. The buttons are detached first because
    // they point into the Binding about to be deleted.
    if (form.binding) {
        release(*form.binding);
        delete form.binding;
        form.binding = nullptr;
    }
    G_OBJECT_CLASS(g_type_class_peek(GTK_TYPE_CONTAINER_ACCESSIBLE))->finalize(object);
}

void form_class_init(FormAccessibleClass* klass, gpointer) {
    AtkObjectClass* atk_class = ATK_OBJECT_CLASS(klass);
    atk_class->get_n_children = form_get_n_children;
    atk_class->ref_child = form_ref_child;
    G_OBJECT_CLASS(klass)->finalize = form_finalize;
}

void form_instance_init(FormAccessible* form, gpointer) {
    form->binding = nullptr;
}

GType form_accessible_get_type() {
    static const GType type = [] {
        const GType registered = g_type_register_static_simple(
            GTK_TYPE_CONTAINER_ACCESSIBLE, "FormsGtkFormAccessible", sizeof(FormAccessibleClass),
            class_init_of(form_class_init), sizeof(FormAccessible),
            instance_init_of(form_instance_init), GTypeFlags{});
        use_device_extents(registered);
        return registered;
    }();
    return type;
}

// The binding of an area whose view is still there; nullptr otherwise.
Binding* bound(GtkWidget* area) noexcept {
    Binding* binding = binding_of(area);
    return binding && binding->view ? binding : nullptr;
}

} // namespace

void use_form_accessible(GtkWidgetClass* widget_class) noexcept {
    // Affects only accessibles created afterwards, so it belongs in the widget's class
    // initialisation. Without it, is_form() fails and bind_accessible() returns without doing
    // anything.
    gtk_widget_class_set_accessible_type(widget_class, form_accessible_get_type());
}

void bind_accessible(GtkWidget* area, FormView& view, GtkWidget* entry) noexcept {
    AtkObject* accessible = area ? gtk_widget_get_accessible(area) : nullptr;
    if (!accessible || !is_form(accessible)) {
        return;
    }
    FormAccessible& form = *as_form(accessible);
    // Binding again replaces the old view: its buttons turn defunct before new ones are made, and
    // a failure below leaves the form with no binding at all.
    if (form.binding) {
        release(*form.binding);
        delete form.binding;
        form.binding = nullptr;
    }
    const AccessibleTree& tree = view.tree();
    std::unique_ptr<Binding> binding;
    std::vector<std::string> names;
    // What can throw happens here, before the first GObject exists: the Binding, its vectors and
    // the converted names. A failure therefore has no half-made buttons to undo, and the
    // unique_ptr frees the Binding.
    try {
        const auto size = static_cast<std::size_t>(tree.size());
        binding.reset(new Binding{&view, entry, accessible, std::vector<AtkObject*>(size, nullptr),
                                  std::vector<bool>(size, false)});
        for (int id = 1; id <= tree.size(); ++id) {
            names.push_back(rtl::to_utf8(view.name(id)));
        }
    } catch (...) {
        return; // no memory: the area keeps GTK's own accessible children
    }
    for (int id = 1; id <= tree.size(); ++id) {
        const std::string& name = names[static_cast<std::size_t>(id - 1)];
        if (view.role(id) == AccessibleRole::push_button) {
            // The reference that comes with the new object is the one that children keeps and
            // release() drops.
            auto* object = ATK_OBJECT(g_object_new(button_accessible_get_type(), nullptr));
            ButtonAccessible& button = *as_button(object);
            button.binding = binding.get();
            button.id = id;
            atk_object_set_role(object, ATK_ROLE_PUSH_BUTTON);
            atk_object_set_name(object, name.c_str());
            atk_object_set_parent(object, accessible);
            binding->children[static_cast<std::size_t>(id - 1)] = object;
        } else if (entry && tree.control(id) == view.first_edit()) {
            AtkObject* entry_accessible = gtk_widget_get_accessible(entry);
            // The entry keeps its own accessible; only its parent changes, so that going up from
            // it leads to the form that lists it as a child.
            atk_object_set_parent(entry_accessible, accessible);
            // An empty name leaves whatever name the entry already has.
            if (!name.empty()) {
                atk_object_set_name(entry_accessible, name.c_str());
            }
        }
    }
    // Installed last, so the form keeps answering with GTK's own children until the new list is
    // complete.
    form.binding = binding.release();
}

void unbind_accessible(GtkWidget* area) noexcept {
    if (Binding* binding = binding_of(area)) {
        // The Binding itself stays with the accessible, with no view and no children, until
        // finalize or the next bind. A second call therefore finds nothing to release.
        release(*binding);
    }
}

void button_state_changed(GtkWidget* area, int index) noexcept {
    Binding* binding = bound(area);
    if (!binding || index < 0 || index >= binding->view->buttons().size()) {
        return;
    }
    const FormView& view = *binding->view;
    // The button's index in the ButtonSet is not its child id, so the view translates it. A
    // control that the tree doesn't know comes back as self, 0, and is refused below.
    const int id = view.id_of(view.buttons().button(index));
    if (id < 1 || static_cast<std::size_t>(id) > binding->children.size()) {
        return;
    }
    const auto at = static_cast<std::size_t>(id - 1);
    AtkObject* object = binding->children[at];
    const bool now = view.states(id).pressed;
    // The view reports hot changes too: only a change of the pressed state is told.
    if (!object || binding->pressed[at] == now) {
        return;
    }
    // Stored before telling, so a listener that leads back here finds the new value and the change
    // isn't told twice.
    binding->pressed[at] = now;
    atk_object_notify_state_change(object, ATK_STATE_PRESSED, now);
    atk_object_notify_state_change(object, ATK_STATE_ARMED, now);
}

void blocking_changed(GtkWidget* area) noexcept {
    const Binding* binding = bound(area);
    if (!binding) {
        return;
    }
    for (std::size_t i = 0; i < binding->children.size(); ++i) {
        if (AtkObject* object = binding->children[i]) {
            // Read from the view after its box count has changed, so opening the first box tells
            // FALSE and closing the last tells TRUE. The edit box's empty slot is skipped.
            const bool available = !binding->view->states(static_cast<int>(i) + 1).unavailable;
            atk_object_notify_state_change(object, ATK_STATE_SENSITIVE, available);
            atk_object_notify_state_change(object, ATK_STATE_ENABLED, available);
        }
    }
}

void announce(GtkWidget* area, GtkWidget* entry) noexcept {
    // Silent once the area is unbound, even if the entry widget is still there.
    if (bound(area)) {
        announce_display(entry);
    }
}

} // namespace forms::gtk
