#include "forms/gtk/display_entry.h"

#include <cstring>
#include <string>

#include "forms/gtk/device_pixels.h"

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
    static GType type = 0;
    if (type == 0) {
        const GTypeInfo info{sizeof(DisplayAccessibleClass),
                             nullptr,
                             nullptr,
                             reinterpret_cast<GClassInitFunc>(
                                 reinterpret_cast<void (*)()>(display_accessible_class_init)),
                             nullptr,
                             nullptr,
                             sizeof(DisplayAccessible),
                             0,
                             nullptr,
                             nullptr};
        type = g_type_register_static(GTK_TYPE_ENTRY_ACCESSIBLE, "FormsGtkDisplayAccessible", &info,
                                      GTypeFlags{});
        use_device_extents(type);
    }
    return type;
}

void display_entry_class_init(DisplayEntryClass* klass, gpointer) {
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), display_accessible_get_type());
}

} // namespace

GType display_entry_get_type() {
    static GType type = 0;
    if (type == 0) {
        const GTypeInfo info{sizeof(DisplayEntryClass),
                             nullptr,
                             nullptr,
                             reinterpret_cast<GClassInitFunc>(
                                 reinterpret_cast<void (*)()>(display_entry_class_init)),
                             nullptr,
                             nullptr,
                             sizeof(DisplayEntry),
                             0,
                             nullptr,
                             nullptr};
        type = g_type_register_static(GTK_TYPE_ENTRY, "FormsGtkDisplayEntry", &info, GTypeFlags{});
    }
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

void announce_display(GtkWidget* entry) noexcept {
    if (!entry || !GTK_IS_ENTRY(entry)) {
        return;
    }
    // ATK 2.50 and later: "notification" (text, politeness); ATK_LIVE_POLITE is 1 there.
    static const guint notification = g_signal_lookup("notification", ATK_TYPE_OBJECT);
    if (notification == 0) {
        return;
    }
    AtkObject* accessible = gtk_widget_get_accessible(entry);
    g_signal_emit(accessible, notification, 0, gtk_entry_get_text(GTK_ENTRY(entry)), 1);
}

} // namespace forms::gtk
