#include "forms/gtk/display_entry.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "forms/gtk/device_pixels.h"
#include "forms/gtk/entry_buffer.h"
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

// Beyond this many characters the entry sees a window of the text: about window_span
// characters around the caret, moved once the caret comes within window_margin of an edge
// with hidden text beyond it. The entry lays out its window on every key: at 256 characters a
// key on a long display took 1.1 times a short display's (a window of 1024: 1.7 times).
constexpr guint window_span = 256;
constexpr guint long_text = 2 * window_span;
constexpr guint window_margin = 64;
// A text of this many bytes gone gives glibc's free memory back.
constexpr gsize long_bytes = 256 * 1024;
// The icon of a drag shows the selection's first characters, cut off with an ellipsis at a
// fixed width: laid out whole, a long selection would take seconds, growing with the square of
// its length, before the drag began.
constexpr guint icon_chars = window_span;

struct DisplayEntry {
    GtkEntry parent;
    guint narrow_source; // an idle that narrows the window, or 0
    bool moving_window;  // the window is being moved: its signals change no text
    bool drawing_icon;   // a drag's icon is being drawn: the entry reads the selection's start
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

GObjectClass* entry_parent_class = nullptr;
GtkEditableInterface* parent_editable = nullptr;
AtkTextIface* parent_text = nullptr;

DisplayEntry* self_of(GtkEntry* entry) noexcept {
    return reinterpret_cast<DisplayEntry*>(entry);
}

// The entry's unlimited buffer, or nullptr when it has another.
GtkEntryBuffer* buffer_of(GtkEntry* entry) noexcept {
    GtkEntryBuffer* buffer = gtk_entry_get_buffer(entry);
    return is_unlimited_entry_buffer(buffer) ? buffer : nullptr;
}

// A window position as the editable interface gives it (negative: the end).
guint window_position(gint position) noexcept {
    return position < 0 ? G_MAXUINT : static_cast<guint>(position);
}

// The selection bound and the caret in window positions.
void window_selection(GtkEntry* entry, guint& anchor, guint& caret) noexcept {
    gint bound = 0;
    g_object_get(entry, "selection-bound", &bound, nullptr);
    anchor = window_position(bound);
    caret = window_position(gtk_editable_get_position(GTK_EDITABLE(entry)));
}

void place_selection(GtkEntry* entry, guint anchor, guint caret) noexcept {
    guint now_anchor = 0;
    guint now_caret = 0;
    window_selection(entry, now_anchor, now_caret);
    if (now_anchor != anchor || now_caret != caret) {
        gtk_editable_select_region(GTK_EDITABLE(entry), static_cast<gint>(anchor),
                                   static_cast<gint>(caret));
    }
}

bool is_windowed(GtkEntryBuffer* buffer) noexcept {
    const TextWindow window = text_window(buffer);
    return window.start != 0 || window.end != whole_length(buffer);
}

// Moves the window over the text so that it holds the whole text's position centre away from
// a hidden edge (the whole text when it is short), the selection where it was. Answers the
// window position of centre.
guint move_window(GtkEntry* entry, GtkEntryBuffer* buffer, guint centre) noexcept {
    const guint length = whole_length(buffer);
    centre = std::min(centre, length);
    guint start = 0;
    guint end = length;
    if (length > long_text) {
        end = std::min(length, std::max(centre, window_span / 2) + window_span / 2);
        start = end - std::min(end, window_span);
    }
    guint anchor = 0;
    guint caret = 0;
    display_selection(entry, anchor, caret);
    // A bound beyond the window goes to its edge, which stands for the text's end there.
    const auto inside = [&](guint position) {
        return position <= start ? 0 : std::min(position, end) - start;
    };
    DisplayEntry* self = self_of(entry);
    self->moving_window = true;
    set_text_window(buffer, {start, end});
    place_selection(entry, inside(anchor), inside(caret));
    self->moving_window = false;
    return centre - start;
}

// Whether the whole text's position lies in the window, clear of a hidden edge by margin.
bool in_view(GtkEntryBuffer* buffer, guint position, guint margin) noexcept {
    const guint length = whole_length(buffer);
    const TextWindow now = text_window(buffer);
    return position >= now.start && position <= now.end &&
           (now.start == 0 || position >= now.start + margin) &&
           (now.end == length || position + margin <= now.end);
}

// The window position of a whole text's position, the window moved to it first when it lies
// beyond or at a hidden edge.
guint window_of(GtkEntry* entry, guint position) noexcept {
    GtkEntryBuffer* buffer = buffer_of(entry);
    if (!buffer) {
        return position;
    }
    if (!in_view(buffer, position, 1)) {
        return move_window(entry, buffer, position);
    }
    return position - text_window(buffer).start;
}

// Shows the entry a window around the caret once the text is long; the whole text otherwise.
void narrow(GtkEntry* entry) noexcept {
    GtkEntryBuffer* buffer = buffer_of(entry);
    if (!buffer) {
        return;
    }
    const guint length = whole_length(buffer);
    const TextWindow now = text_window(buffer);
    guint anchor = 0;
    guint caret = 0;
    display_selection(entry, anchor, caret);
    const bool fits = length <= long_text ? now.start == 0 && now.end == length
                                          : in_view(buffer, caret, window_margin) &&
                                                now.end - now.start <= 2 * window_span;
    if (!fits) {
        move_window(entry, buffer, caret);
    }
}

gboolean narrow_later(gpointer data) noexcept {
    auto* entry = static_cast<GtkEntry*>(data);
    self_of(entry)->narrow_source = 0;
    narrow(entry);
    return G_SOURCE_REMOVE;
}

// Narrows the window before the next frame (the entry lays out its text then).
void schedule_narrow(GtkEntry* entry) noexcept {
    DisplayEntry* self = self_of(entry);
    GtkEntryBuffer* buffer = buffer_of(entry);
    if (self->narrow_source != 0 || self->moving_window || !buffer ||
        (whole_length(buffer) <= long_text && !is_windowed(buffer))) {
        return;
    }
    self->narrow_source = g_idle_add_full(G_PRIORITY_HIGH_IDLE, &narrow_later, entry, nullptr);
}

guint release_source = 0;

gboolean release_later(gpointer) noexcept {
    release_source = 0;
    release_free_memory();
    return G_SOURCE_REMOVE;
}

// Edits through the entry see the whole text: their positions, the entry's and the
// accessible's signals are then the whole text's.
void display_insert_text(GtkEditable* editable, const gchar* text, gint length,
                         gint* position) noexcept {
    GtkEntry* entry = GTK_ENTRY(editable);
    if (GtkEntryBuffer* buffer = buffer_of(entry); buffer && is_windowed(buffer)) {
        // At an edge with hidden text beyond it, the window moves first: the text goes where
        // the edge stands for, in view.
        *position =
            static_cast<gint>(window_of(entry, whole_position(buffer, window_position(*position))));
    }
    parent_editable->do_insert_text(editable, text, length, position);
    schedule_narrow(entry);
}

void display_delete_text(GtkEditable* editable, gint start, gint end) noexcept {
    // The buffer takes a hidden head or tail with a run that reaches its edge.
    parent_editable->do_delete_text(editable, start, end);
    GtkEntry* entry = GTK_ENTRY(editable);
    schedule_narrow(entry);
}

// The characters between two window positions, of the whole text; at most limit of them,
// from the first.
std::string_view window_chars(GtkEntryBuffer* buffer, gint start, gint end,
                              guint limit = G_MAXUINT) noexcept {
    const guint from = whole_position(buffer, window_position(start));
    const guint to = whole_position(buffer, window_position(end));
    const guint first = std::min(from, to);
    return whole_slice(buffer, first, first + std::min(limit, std::max(from, to) - first));
}

gchar* display_get_chars(GtkEditable* editable, gint start, gint end) noexcept {
    GtkEntry* entry = GTK_ENTRY(editable);
    GtkEntryBuffer* buffer = buffer_of(entry);
    if (!buffer) {
        return parent_editable->get_chars(editable, start, end);
    }
    const std::string_view chars =
        window_chars(buffer, start, end, self_of(entry)->drawing_icon ? icon_chars : G_MAXUINT);
    return g_strndup(chars.data(), chars.size());
}

void display_changed(GtkEditable* editable) noexcept {
    if (parent_editable->changed) {
        parent_editable->changed(editable);
    }
    schedule_narrow(GTK_ENTRY(editable));
}

void display_editable_init(GtkEditableInterface* iface, gpointer) {
    parent_editable = static_cast<GtkEditableInterface*>(g_type_interface_peek_parent(iface));
    iface->do_insert_text = &display_insert_text;
    iface->do_delete_text = &display_delete_text;
    iface->get_chars = &display_get_chars;
    iface->changed = &display_changed;
}

// The selection of the whole text, or nothing.
bool selected_text(GtkEntry* entry, std::string_view& text) {
    guint anchor = 0;
    guint caret = 0;
    display_selection(entry, anchor, caret);
    if (anchor == caret) {
        return false;
    }
    text = display_text(entry);
    GtkEntryBuffer* buffer = buffer_of(entry);
    if (buffer) {
        text = whole_slice(buffer, std::min(anchor, caret), std::max(anchor, caret));
    }
    return true;
}

void display_copy_clipboard(GtkEntry* entry) noexcept {
    std::string_view text;
    if (!buffer_of(entry) || !selected_text(entry, text)) {
        return;
    }
    gtk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(entry), GDK_SELECTION_CLIPBOARD),
                           text.data(), static_cast<gint>(text.size()));
}

void display_cut_clipboard(GtkEntry* entry) noexcept {
    if (!gtk_editable_get_editable(GTK_EDITABLE(entry))) {
        gtk_widget_error_bell(GTK_WIDGET(entry));
        return;
    }
    display_copy_clipboard(entry);
    gtk_editable_delete_selection(GTK_EDITABLE(entry));
}

void display_drag_data_get(GtkWidget* widget, GdkDragContext*, GtkSelectionData* data, guint,
                           guint) noexcept {
    std::string_view text;
    if (buffer_of(GTK_ENTRY(widget)) && selected_text(GTK_ENTRY(widget), text)) {
        gtk_selection_data_set_text(data, text.data(), static_cast<gint>(text.size()));
    }
}

void display_drag_begin(GtkWidget* widget, GdkDragContext* context) noexcept {
    DisplayEntry* self = self_of(GTK_ENTRY(widget));
    self->drawing_icon = true;
    GTK_WIDGET_CLASS(entry_parent_class)->drag_begin(widget, context);
    self->drawing_icon = false;
}

void display_notify(GObject* object, GParamSpec* pspec) noexcept {
    if (entry_parent_class->notify) {
        entry_parent_class->notify(object, pspec);
    }
    // The caret moved: the window follows it, at once where the caret stands at a hidden edge
    // for the text's end there (Home, End), so that the next key starts from that end.
    GtkEntry* entry = GTK_ENTRY(object);
    GtkEntryBuffer* buffer = buffer_of(entry);
    if (buffer && !self_of(entry)->moving_window && is_windowed(buffer)) {
        guint anchor = 0;
        guint caret = 0;
        display_selection(entry, anchor, caret);
        if (!in_view(buffer, caret, 1)) {
            move_window(entry, buffer, caret);
        }
    }
    schedule_narrow(entry);
}

void display_dispose(GObject* object) noexcept {
    DisplayEntry* self = self_of(GTK_ENTRY(object));
    if (self->narrow_source != 0) {
        g_source_remove(self->narrow_source);
        self->narrow_source = 0;
    }
    entry_parent_class->dispose(object);
}

// The accessible's text is the whole text, in its characters.
GtkEntry* accessible_entry(AtkText* text) noexcept {
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(text));
    return widget && GTK_IS_ENTRY(widget) && buffer_of(GTK_ENTRY(widget)) ? GTK_ENTRY(widget)
                                                                          : nullptr;
}

gchar* text_get_text(AtkText* text, gint start, gint end) noexcept {
    GtkEntry* entry = accessible_entry(text);
    if (!entry) {
        return parent_text->get_text(text, start, end);
    }
    GtkEntryBuffer* buffer = buffer_of(entry);
    const guint length = whole_length(buffer);
    const guint to = end < 0 ? length : std::min(length, static_cast<guint>(end));
    const guint from = start < 0 ? 0 : std::min(to, static_cast<guint>(start));
    const std::string_view chars = whole_slice(buffer, from, to);
    return g_strndup(chars.data(), chars.size());
}

gint text_get_character_count(AtkText* text) noexcept {
    GtkEntry* entry = accessible_entry(text);
    return entry ? static_cast<gint>(whole_length(buffer_of(entry)))
                 : parent_text->get_character_count(text);
}

gunichar text_get_character_at_offset(AtkText* text, gint offset) noexcept {
    GtkEntry* entry = accessible_entry(text);
    if (!entry) {
        return parent_text->get_character_at_offset(text, offset);
    }
    GtkEntryBuffer* buffer = buffer_of(entry);
    if (offset < 0 || static_cast<guint>(offset) >= whole_length(buffer)) {
        return 0;
    }
    const auto at = static_cast<guint>(offset);
    return g_utf8_get_char(whole_slice(buffer, at, at + 1).data());
}

gint text_get_caret_offset(AtkText* text) noexcept {
    GtkEntry* entry = accessible_entry(text);
    if (!entry) {
        return parent_text->get_caret_offset(text);
    }
    guint anchor = 0;
    guint caret = 0;
    display_selection(entry, anchor, caret);
    return static_cast<gint>(caret);
}

gchar* text_get_selection(AtkText* text, gint selection, gint* start, gint* end) noexcept {
    GtkEntry* entry = accessible_entry(text);
    if (!entry) {
        return parent_text->get_selection(text, selection, start, end);
    }
    guint anchor = 0;
    guint caret = 0;
    display_selection(entry, anchor, caret);
    *start = static_cast<gint>(std::min(anchor, caret));
    *end = static_cast<gint>(std::max(anchor, caret));
    if (selection != 0 || anchor == caret) {
        return nullptr;
    }
    const std::string_view chars =
        whole_slice(buffer_of(entry), std::min(anchor, caret), std::max(anchor, caret));
    return g_strndup(chars.data(), chars.size());
}

void display_text_init(AtkTextIface* iface, gpointer) {
    parent_text = static_cast<AtkTextIface*>(g_type_interface_peek_parent(iface));
    iface->get_text = &text_get_text;
    iface->get_character_count = &text_get_character_count;
    iface->get_character_at_offset = &text_get_character_at_offset;
    iface->get_caret_offset = &text_get_caret_offset;
    iface->get_selection = &text_get_selection;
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
        const GInterfaceInfo text{interface_init_of(display_text_init), nullptr, nullptr};
        g_type_add_interface_static(registered, ATK_TYPE_TEXT, &text);
        use_device_extents(registered);
        return registered;
    }();
    return type;
}

void display_entry_class_init(DisplayEntryClass* klass, gpointer) {
    entry_parent_class = static_cast<GObjectClass*>(g_type_class_peek_parent(klass));
    G_OBJECT_CLASS(klass)->notify = &display_notify;
    G_OBJECT_CLASS(klass)->dispose = &display_dispose;
    GTK_WIDGET_CLASS(klass)->drag_begin = &display_drag_begin;
    GTK_WIDGET_CLASS(klass)->drag_data_get = &display_drag_data_get;
    GTK_ENTRY_CLASS(klass)->copy_clipboard = &display_copy_clipboard;
    GTK_ENTRY_CLASS(klass)->cut_clipboard = &display_cut_clipboard;
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), display_accessible_get_type());
}

// After a write: the caret at the end, and the entry's width as the text's. Once a long text
// has mostly gone, its freed memory goes back to the system, after the text's other copies
// have gone with this event.
void shown_again(GtkEntry* entry, gsize bytes_before, gsize bytes_now) noexcept {
    gtk_editable_set_position(GTK_EDITABLE(entry), -1);
    narrow(entry);
    if (bytes_before >= long_bytes && bytes_now < bytes_before / 4 && release_source == 0) {
        release_source = g_idle_add_full(G_PRIORITY_LOW, &release_later, nullptr, nullptr);
    }
}

} // namespace

GType display_entry_get_type() {
    static const GType type = [] {
        const GType registered = g_type_register_static_simple(
            GTK_TYPE_ENTRY, "FormsGtkDisplayEntry", sizeof(DisplayEntryClass),
            class_init_of(display_entry_class_init), sizeof(DisplayEntry), nullptr, GTypeFlags{});
        const GInterfaceInfo editable{interface_init_of(display_editable_init), nullptr, nullptr};
        g_type_add_interface_static(registered, GTK_TYPE_EDITABLE, &editable);
        return registered;
    }();
    return type;
}

GtkWidget* display_entry_new() {
    GtkWidget* entry = GTK_WIDGET(g_object_new(display_entry_get_type(), nullptr));
    GtkEntryBuffer* buffer = unlimited_entry_buffer_new();
    set_window_span(buffer, window_span);
    gtk_entry_set_buffer(GTK_ENTRY(entry), buffer);
    g_object_unref(buffer);
    return entry;
}

std::string_view display_text(GtkEntry* entry) noexcept {
    GtkEntryBuffer* buffer = buffer_of(entry);
    return buffer ? whole_text(buffer) : std::string_view(gtk_entry_get_text(entry));
}

guint64 display_revision(GtkEntry* entry) noexcept {
    GtkEntryBuffer* buffer = buffer_of(entry);
    return buffer ? text_revision(buffer) : 0;
}

void display_selection(GtkEntry* entry, guint& anchor, guint& caret) noexcept {
    window_selection(entry, anchor, caret);
    if (GtkEntryBuffer* buffer = buffer_of(entry)) {
        anchor = whole_position(buffer, anchor);
        caret = whole_position(buffer, caret);
    }
}

void display_select(GtkEntry* entry, guint anchor, guint caret) noexcept {
    const guint at = window_of(entry, caret);
    GtkEntryBuffer* buffer = buffer_of(entry);
    const TextWindow window = buffer ? text_window(buffer) : TextWindow{0, G_MAXUINT};
    const guint from = anchor <= window.start ? 0 : std::min(anchor, window.end) - window.start;
    gtk_editable_select_region(GTK_EDITABLE(entry), static_cast<gint>(from), static_cast<gint>(at));
}

void show_text(GtkEntry* entry, std::string_view text) noexcept {
    GtkEditable* editable = GTK_EDITABLE(entry);
    const std::string_view shown = display_text(entry);
    const gsize shown_bytes = shown.size();
    if (text == shown) {
        // Nothing to hear and nothing to see.
    } else if (text.size() > shown.size() && text.substr(0, shown.size()) == shown) {
        GtkEntryBuffer* buffer = buffer_of(entry);
        auto position = static_cast<gint>(buffer ? window_of(entry, whole_length(buffer))
                                                 : g_utf8_strlen(shown.data(), -1));
        const std::string_view tail = text.substr(shown.size());
        gtk_editable_insert_text(editable, tail.data(), static_cast<gint>(tail.size()), &position);
    } else if (shown.substr(0, text.size()) == text) {
        const auto kept =
            static_cast<guint>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
        gtk_editable_delete_text(editable, static_cast<gint>(window_of(entry, kept)), -1);
    } else {
        try {
            gtk_entry_set_text(entry, std::string(text).c_str());
        } catch (...) {
            // No room for the copy: the entry keeps what it shows.
        }
    }
    shown_again(entry, shown_bytes, text.size());
}

void cut_display_end(GtkEntry* entry, guint characters) noexcept {
    GtkEntryBuffer* buffer = buffer_of(entry);
    const guint length =
        buffer ? whole_length(buffer) : gtk_entry_buffer_get_length(gtk_entry_get_buffer(entry));
    const guint kept = characters < length ? length - characters : 0;
    const gsize shown_bytes = display_text(entry).size();
    GtkEditable* editable = GTK_EDITABLE(entry);
    gtk_editable_delete_text(editable, static_cast<gint>(window_of(entry, kept)), -1);
    shown_again(entry, shown_bytes, display_text(entry).size());
}

void append_to_display(GtkEntry* entry, std::string_view tail) noexcept {
    GtkEditable* editable = GTK_EDITABLE(entry);
    // At the end by its number: the entry's accessible reports the insertion at the position
    // given, and at -1 a reader would be told of an insertion of nothing.
    GtkEntryBuffer* buffer = buffer_of(entry);
    auto position =
        static_cast<gint>(buffer ? window_of(entry, whole_length(buffer))
                                 : gtk_entry_buffer_get_length(gtk_entry_get_buffer(entry)));
    gtk_editable_insert_text(editable, tail.data(), static_cast<gint>(tail.size()), &position);
    gtk_editable_set_position(editable, -1);
    narrow(entry);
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
    const gchar* text = display_text(GTK_ENTRY(entry)).data();
    if (notification != 0) {
        g_signal_emit(accessible, notification, 0, text, 1);
    } else if (announcement != 0) {
        g_signal_emit(accessible, announcement, 0, text);
    }
}

} // namespace forms::gtk
