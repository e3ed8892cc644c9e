#include "forms/gtk/accessible.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "forms/gtk/display_entry.h"

namespace forms::gtk {
namespace {

// Names and keys are the layout's own texts: a text that is no valid UTF-16 gives "".
std::string to_utf8(const std::u16string& text) {
    gchar* converted = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.data()),
                                       static_cast<glong>(text.size()), nullptr, nullptr, nullptr);
    std::string result = converted ? converted : "";
    g_free(converted);
    return result;
}

struct Binding;

// One windowless button as ATK sees it.
struct ButtonAccessible {
    AtkObject parent;
    Binding* binding; // nullptr once the window is gone; the form accessible owns it
    int index;        // in the ButtonSet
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
    AccessibleHost* host;            // we don't own it
    AtkObject* self;                 // the form accessible; it owns us
    std::vector<AtkObject*> buttons; // by ButtonSet index; one reference each
};

GType button_accessible_get_type();
GType form_accessible_get_type();

ButtonAccessible* as_button(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, button_accessible_get_type(), ButtonAccessible);
}

FormAccessible* as_form(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, form_accessible_get_type(), FormAccessible);
}

bool is_form(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_TYPE(object, form_accessible_get_type());
}

// The form accessible of a widget bound to a host; nullptr otherwise.
Binding* binding_of(GtkWidget* widget) noexcept {
    if (!widget) {
        return nullptr;
    }
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    return accessible && is_form(accessible) ? as_form(accessible)->binding : nullptr;
}

GtkWidget* widget_of(const Binding& binding) noexcept {
    return gtk_accessible_get_widget(GTK_ACCESSIBLE(binding.self));
}

const SpeedButton* button_control(const ButtonAccessible& button) noexcept {
    if (!button.binding || !button.binding->host) {
        return nullptr;
    }
    ButtonSet& buttons = button.binding->host->buttons();
    return button.index >= 0 && button.index < buttons.size() ? &buttons.button(button.index)
                                                              : nullptr;
}

// --- the buttons -------------------------------------------------------------------------

gint button_get_index_in_parent(AtkObject* object) {
    const ButtonAccessible& button = *as_button(object);
    const SpeedButton* control = button_control(button);
    if (!control) {
        return -1;
    }
    const int id = button.binding->host->accessible_tree().id_of(*control);
    return id == AccessibleTree::self ? -1 : id - 1;
}

AtkStateSet* button_ref_state_set(AtkObject* object) {
    AtkStateSet* states = atk_state_set_new();
    const ButtonAccessible& button = *as_button(object);
    const SpeedButton* control = button_control(button);
    if (!control) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    AccessibleHost& host = *button.binding->host;
    GtkWidget* widget = widget_of(*button.binding);
    if (widget && gtk_widget_get_visible(widget)) {
        atk_state_set_add_state(states, ATK_STATE_VISIBLE);
        if (gtk_widget_get_mapped(widget)) {
            atk_state_set_add_state(states, ATK_STATE_SHOWING);
        }
    }
    // Never focusable: the keypad takes no focus, the keys reach the form wherever it is.
    if (!host.input_blocked()) {
        atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
        atk_state_set_add_state(states, ATK_STATE_ENABLED);
    }
    if (host.buttons().state(button.index) == ButtonState::pressed) {
        atk_state_set_add_state(states, ATK_STATE_PRESSED);
        atk_state_set_add_state(states, ATK_STATE_ARMED);
    }
    return states;
}

void button_finalize(GObject* object) {
    g_free(as_button(object)->keybinding);
    G_OBJECT_CLASS(g_type_class_peek(ATK_TYPE_OBJECT))->finalize(object);
}

// Extents: the widget's place (GTK's own accessibles answer the same way) plus the button's
// bounds in it, as the window lays it out now.
void button_get_extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                        AtkCoordType coord_type) {
    *x = *y = *width = *height = G_MININT;
    const ButtonAccessible& button = *as_button(component);
    const SpeedButton* control = button_control(button);
    GtkWidget* widget = control ? widget_of(*button.binding) : nullptr;
    if (!widget || !gtk_widget_get_realized(widget)) {
        return;
    }
    const Bounds& b = control->bounds();
    *width = b.width;
    *height = b.height;
    if (coord_type == ATK_XY_PARENT) {
        *x = b.left;
        *y = b.top;
        return;
    }
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
    int in_top_x = 0;
    int in_top_y = 0;
    if (!gtk_widget_translate_coordinates(widget, toplevel, b.left, b.top, &in_top_x, &in_top_y)) {
        return;
    }
    if (coord_type == ATK_XY_WINDOW) {
        *x = in_top_x;
        *y = in_top_y;
        return;
    }
    int origin_x = 0;
    int origin_y = 0;
    gdk_window_get_origin(gtk_widget_get_window(toplevel), &origin_x, &origin_y);
    // The toplevel's GdkWindow is its client area: the allocation starts at its origin.
    *x = origin_x + in_top_x;
    *y = origin_y + in_top_y;
}

gboolean button_grab_focus(AtkComponent*) {
    return FALSE; // the keypad never takes the focus
}

void button_component_init(AtkComponentIface* iface) {
    iface->get_extents = button_get_extents;
    iface->grab_focus = button_grab_focus;
}

struct PendingClick {
    AtkObject* button; // one reference, given back when the click has run
};

gboolean run_click(gpointer data) {
    auto* pending = static_cast<PendingClick*>(data);
    ButtonAccessible& button = *as_button(pending->button);
    if (button_control(button)) {
        AccessibleHost& host = *button.binding->host;
        // The click's rules apply again as it runs: a box may have come up meanwhile.
        host.buttons().click(button.index, host.input_blocked());
    }
    g_object_unref(pending->button);
    delete pending;
    return G_SOURCE_REMOVE;
}

gboolean button_do_action(AtkAction* action, gint i) {
    ButtonAccessible& button = *as_button(action);
    if (i != 0 || !button_control(button) || button.binding->host->input_blocked()) {
        return FALSE;
    }
    // Queued, as a mouse click is: the client's call returns before any box that the click
    // brings, whose modal loop would otherwise hold the reply.
    auto* pending = new (std::nothrow) PendingClick{ATK_OBJECT(g_object_ref(action))};
    if (!pending) {
        g_object_unref(action);
        return FALSE;
    }
    g_idle_add_full(G_PRIORITY_DEFAULT, run_click, pending, nullptr);
    return TRUE;
}

gint button_get_n_actions(AtkAction*) {
    return 1;
}

const gchar* button_action_name(AtkAction*, gint i) {
    return i == 0 ? "click" : nullptr;
}

const gchar* button_action_description(AtkAction*, gint i) {
    return i == 0 ? "Clicks the button" : nullptr;
}

const gchar* button_get_keybinding(AtkAction* action, gint i) {
    ButtonAccessible& button = *as_button(action);
    const SpeedButton* control = button_control(button);
    if (i != 0 || !control || control->keyboard_shortcut.empty()) {
        return nullptr;
    }
    if (!button.keybinding) {
        button.keybinding = g_strdup(to_utf8(control->keyboard_shortcut).c_str());
    }
    return button.keybinding;
}

void button_action_init(AtkActionIface* iface) {
    iface->do_action = button_do_action;
    iface->get_n_actions = button_get_n_actions;
    iface->get_name = button_action_name;
    iface->get_localized_name = button_action_name;
    iface->get_description = button_action_description;
    iface->get_keybinding = button_get_keybinding;
}

void button_class_init(ButtonAccessibleClass* klass, gpointer) {
    AtkObjectClass* atk_class = ATK_OBJECT_CLASS(klass);
    atk_class->get_index_in_parent = button_get_index_in_parent;
    atk_class->ref_state_set = button_ref_state_set;
    G_OBJECT_CLASS(klass)->finalize = button_finalize;
}

void button_instance_init(ButtonAccessible* button, gpointer) {
    button->binding = nullptr;
    button->index = -1;
    button->keybinding = nullptr;
}

GType button_accessible_get_type() {
    static GType type = 0;
    if (type == 0) {
        const GTypeInfo info{
            sizeof(ButtonAccessibleClass),
            nullptr,
            nullptr,
            reinterpret_cast<GClassInitFunc>(reinterpret_cast<void (*)()>(button_class_init)),
            nullptr,
            nullptr,
            sizeof(ButtonAccessible),
            0,
            reinterpret_cast<GInstanceInitFunc>(reinterpret_cast<void (*)()>(button_instance_init)),
            nullptr};
        type = g_type_register_static(ATK_TYPE_OBJECT, "FormsGtkButtonAccessible", &info,
                                      GTypeFlags{});
        const GInterfaceInfo component{reinterpret_cast<GInterfaceInitFunc>(
                                           reinterpret_cast<void (*)()>(button_component_init)),
                                       nullptr, nullptr};
        const GInterfaceInfo action{
            reinterpret_cast<GInterfaceInitFunc>(reinterpret_cast<void (*)()>(button_action_init)),
            nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_COMPONENT, &component);
        g_type_add_interface_static(type, ATK_TYPE_ACTION, &action);
    }
    return type;
}

// --- the form ----------------------------------------------------------------------------

AtkObjectClass* form_parent_class() {
    return ATK_OBJECT_CLASS(g_type_class_peek(GTK_TYPE_CONTAINER_ACCESSIBLE));
}

gint form_get_n_children(AtkObject* object) {
    const Binding* binding = as_form(object)->binding;
    if (!binding || !binding->host) {
        return form_parent_class()->get_n_children(object);
    }
    return binding->host->accessible_tree().size();
}

AtkObject* form_ref_child(AtkObject* object, gint i) {
    const Binding* binding = as_form(object)->binding;
    if (!binding || !binding->host) {
        return form_parent_class()->ref_child(object, i);
    }
    AccessibleHost& host = *binding->host;
    const Control* control = host.accessible_tree().control(i + 1);
    if (const auto* button = dynamic_cast<const SpeedButton*>(control)) {
        const int index = host.buttons().index_of(*button);
        if (index >= 0 && static_cast<std::size_t>(index) < binding->buttons.size()) {
            return ATK_OBJECT(g_object_ref(binding->buttons[static_cast<std::size_t>(index)]));
        }
    } else if (const auto* edit = dynamic_cast<const Edit*>(control)) {
        if (GtkWidget* entry = host.edit_widget(*edit)) {
            return ATK_OBJECT(g_object_ref(gtk_widget_get_accessible(entry)));
        }
    }
    return nullptr;
}

void release_buttons(Binding& binding) noexcept {
    for (AtkObject* object : binding.buttons) {
        ButtonAccessible& button = *as_button(object);
        button.binding = nullptr;
        atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
        g_object_unref(object);
    }
    binding.buttons.clear();
}

void form_finalize(GObject* object) {
    FormAccessible& form = *as_form(object);
    if (form.binding) {
        if (form.binding->host) {
            form.binding->host->form().announcements().announce = nullptr;
        }
        release_buttons(*form.binding);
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
    static GType type = 0;
    if (type == 0) {
        const GTypeInfo info{
            sizeof(FormAccessibleClass),
            nullptr,
            nullptr,
            reinterpret_cast<GClassInitFunc>(reinterpret_cast<void (*)()>(form_class_init)),
            nullptr,
            nullptr,
            sizeof(FormAccessible),
            0,
            reinterpret_cast<GInstanceInitFunc>(reinterpret_cast<void (*)()>(form_instance_init)),
            nullptr};
        type = g_type_register_static(GTK_TYPE_CONTAINER_ACCESSIBLE, "FormsGtkFormAccessible",
                                      &info, GTypeFlags{});
    }
    return type;
}

} // namespace

void use_form_accessible(GtkWidgetClass* widget_class) {
    gtk_widget_class_set_accessible_type(widget_class, form_accessible_get_type());
}

bool bind_accessible(GtkWidget* widget, AccessibleHost& host) noexcept {
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    if (!accessible || !is_form(accessible)) {
        return false;
    }
    FormAccessible& form = *as_form(accessible);
    if (form.binding) {
        if (form.binding->host) {
            form.binding->host->form().announcements().announce = nullptr;
        }
        release_buttons(*form.binding);
        delete form.binding;
        form.binding = nullptr;
    }
    try {
        auto binding = std::make_unique<Binding>(Binding{&host, accessible, {}});
        ButtonSet& buttons = host.buttons();
        binding->buttons.reserve(static_cast<std::size_t>(buttons.size()));
        for (int index = 0; index < buttons.size(); ++index) {
            auto* object = ATK_OBJECT(g_object_new(button_accessible_get_type(), nullptr));
            ButtonAccessible& button = *as_button(object);
            button.binding = binding.get();
            button.index = index;
            const SpeedButton& control = buttons.button(index);
            const std::u16string& spoken =
                control.accessible_name.empty() ? control.caption : control.accessible_name;
            atk_object_set_name(object, to_utf8(spoken).c_str());
            atk_object_set_role(object, ATK_ROLE_PUSH_BUTTON);
            atk_object_set_parent(object, accessible);
            binding->buttons.push_back(object);
        }
        const AccessibleTree& tree = host.accessible_tree();
        for (int id = 1; id <= tree.size(); ++id) {
            const auto* edit = dynamic_cast<const Edit*>(tree.control(id));
            GtkWidget* entry = edit ? host.edit_widget(*edit) : nullptr;
            if (!entry) {
                continue;
            }
            AtkObject* entry_accessible = gtk_widget_get_accessible(entry);
            atk_object_set_parent(entry_accessible, accessible);
            if (!edit->accessible_name.empty()) {
                atk_object_set_name(entry_accessible, to_utf8(edit->accessible_name).c_str());
            }
        }
        Binding* bound = binding.release();
        form.binding = bound;
        host.form().announcements().announce = [bound](const Edit& edit) {
            if (bound->host) {
                announce_display(bound->host->edit_widget(edit));
            }
        };
        g_signal_emit_by_name(accessible, "children-changed", 0u, nullptr);
        return true;
    } catch (...) {
        return false;
    }
}

void unbind_accessible(GtkWidget* widget) noexcept {
    if (Binding* binding = binding_of(widget)) {
        if (binding->host) {
            binding->host->form().announcements().announce = nullptr;
        }
        binding->host = nullptr;
        release_buttons(*binding);
    }
}

void button_state_changed(GtkWidget* widget, int index) noexcept {
    Binding* binding = binding_of(widget);
    if (!binding || !binding->host || index < 0 ||
        static_cast<std::size_t>(index) >= binding->buttons.size()) {
        return;
    }
    const bool pressed = binding->host->buttons().state(index) == ButtonState::pressed;
    AtkObject* object = binding->buttons[static_cast<std::size_t>(index)];
    atk_object_notify_state_change(object, ATK_STATE_PRESSED, pressed);
    atk_object_notify_state_change(object, ATK_STATE_ARMED, pressed);
}

void blocking_changed(GtkWidget* widget) noexcept {
    Binding* binding = binding_of(widget);
    if (!binding || !binding->host) {
        return;
    }
    const bool sensitive = !binding->host->input_blocked();
    for (AtkObject* object : binding->buttons) {
        atk_object_notify_state_change(object, ATK_STATE_SENSITIVE, sensitive);
        atk_object_notify_state_change(object, ATK_STATE_ENABLED, sensitive);
    }
}

} // namespace forms::gtk
