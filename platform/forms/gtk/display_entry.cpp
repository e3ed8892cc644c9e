#include "forms/gtk/display_entry.h"

#include <initializer_list>
#include <string>

#include "forms/gtk/device_pixels.h"
#include "forms/gtk/type_callbacks.h"

namespace forms::gtk {
namespace {

// The entry's accessible: GTK's, with the live-region attributes of a display that a reader
// reads whole on every change.
struct DisplayAccessible {
    GtkEntryAccessible parent;
};

struct DisplayAccessibleClass {
    GtkEntryAccessibleClass parent_class;
};

struct DisplayEntry {
    GtkEntry parent;
};

struct DisplayEntryClass {
    GtkEntryClass parent_class;
};

AtkAttributeSet* add_attribute(AtkAttributeSet* set, const char* name, const char* value) {
    auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    attribute->name = g_strdup(name);
    attribute->value = g_strdup(value);
    return g_slist_append(set, attribute);
}

AtkAttributeSet* display_get_attributes(AtkObject* object) {
    auto* parent = ATK_OBJECT_CLASS(g_type_class_peek(GTK_TYPE_ENTRY_ACCESSIBLE));
    AtkAttributeSet* set = parent->get_attributes ? parent->get_attributes(object) : nullptr;
    set = add_attribute(set, "live", "polite");
    set = add_attribute(set, "container-live", "polite");
    set = add_attribute(set, "atomic", "true");
    set = add_attribute(set, "container-atomic", "true");
    return set;
}

void display_accessible_class_init(DisplayAccessibleClass* klass, gpointer) {
    ATK_OBJECT_CLASS(klass)->get_attributes = display_get_attributes;
}

GType display_accessible_get_type() {
    static const GType type = [] {
        const GType registered = g_type_register_static_simple(
            GTK_TYPE_ENTRY_ACCESSIBLE, "FormsGtkDisplayAccessible", sizeof(DisplayAccessibleClass),
            class_init_of(display_accessible_class_init), sizeof(DisplayAccessible), nullptr,
            GTypeFlags{});
        use_device_extents(registered);
        return registered;
    }();
    return type;
}

void display_entry_class_init(DisplayEntryClass* klass, gpointer) {
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), display_accessible_get_type());
}

} // namespace

GType display_entry_get_type() {
    static const GType type = g_type_register_static_simple(
        GTK_TYPE_ENTRY, "FormsGtkDisplayEntry", sizeof(DisplayEntryClass),
        class_init_of(display_entry_class_init), sizeof(DisplayEntry), nullptr, GTypeFlags{});
    return type;
}

GtkWidget* display_entry_new() {
    return GTK_WIDGET(g_object_new(display_entry_get_type(), nullptr));
}

void show_text(GtkEntry* entry, std::string_view text) noexcept {
    const std::string_view shown = gtk_entry_get_text(entry);
    GtkEditable* editable = GTK_EDITABLE(entry);
    if (text == shown) {
        // Nothing to hear and nothing to see.
    } else if (text.size() > shown.size() && text.substr(0, shown.size()) == shown) {
        gint position = static_cast<gint>(g_utf8_strlen(shown.data(), -1));
        const std::string_view tail = text.substr(shown.size());
        gtk_editable_insert_text(editable, tail.data(), static_cast<gint>(tail.size()), &position);
    } else if (shown.substr(0, text.size()) == text) {
        const auto kept =
            static_cast<gint>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
        gtk_editable_delete_text(editable, kept, -1);
    } else {
        try {
            gtk_entry_set_text(entry, std::string(text).c_str());
        } catch (...) {
            // No room for the copy: the entry keeps what it shows.
        }
    }
    gtk_editable_set_position(editable, -1);
}

namespace {

// A signal of AtkObject with exactly these parameter types; 0 for none. Newer ATK versions add
// announcement signals that this one (2.46) lacks: they are found at run time.
guint atk_signal(const char* name, std::initializer_list<GType> parameters) noexcept {
    const guint id = g_signal_lookup(name, ATK_TYPE_OBJECT);
    if (id == 0) {
        return 0;
    }
    GSignalQuery query{};
    g_signal_query(id, &query);
    if (query.n_params != parameters.size()) {
        return 0;
    }
    guint i = 0;
    for (const GType type : parameters) {
        if ((query.param_types[i++] & ~G_SIGNAL_TYPE_STATIC_SCOPE) != type) {
            return 0;
        }
    }
    return id;
}

} // namespace

void announce_display(GtkWidget* entry) noexcept {
    if (!entry || !GTK_IS_ENTRY(entry)) {
        return;
    }
    // "notification" (text, politeness; polite is 1) where ATK has it, else "announcement"
    // (text), else nothing: the entry's own text change is then what a reader hears.
    static const guint notification = atk_signal("notification", {G_TYPE_STRING, G_TYPE_INT});
    static const guint announcement = atk_signal("announcement", {G_TYPE_STRING});
    AtkObject* accessible = gtk_widget_get_accessible(entry);
    const gchar* text = gtk_entry_get_text(GTK_ENTRY(entry));
    if (notification != 0) {
        g_signal_emit(accessible, notification, 0, text, 1);
    } else if (announcement != 0) {
        g_signal_emit(accessible, announcement, 0, text);
    }
}

} // namespace forms::gtk
