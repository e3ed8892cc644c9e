#include "forms/gtk/entry_buffer.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace forms::gtk {
namespace {

struct UnlimitedBuffer {
    GtkEntryBuffer parent;
    GString* text;    // ours: UTF-8, the whole text
    guint characters; // in text
    guint64 revision; // changes of text
    // The window that the entry sees, in characters and in bytes of text.
    guint start;
    guint end;
    gsize start_byte;
    gsize end_byte;
    // The window's text when it ends before the text does (the entry wants it terminated);
    // ours, made when first read.
    GString* shown;
    bool shown_stale;
    guint span; // the window after a long insertion at the end; 0: the whole text
};

struct UnlimitedBufferClass {
    GtkEntryBufferClass parent_class;
};

GObjectClass* parent_object_class = nullptr;
GType unlimited_buffer_get_type() noexcept;

// The cast holds because parent is the first member of UnlimitedBuffer.
UnlimitedBuffer* self_of(GtkEntryBuffer* buffer) noexcept {
    return reinterpret_cast<UnlimitedBuffer*>(buffer);
}

// Storage that a long text left behind is given back once the text is a quarter of it.
constexpr gsize kept_storage = 64 * 1024;

void shrink(GString*& string) noexcept {
    if (string->allocated_len > kept_storage && string->len < string->allocated_len / 4) {
        GString* smaller = g_string_new_len(string->str, static_cast<gssize>(string->len));
        g_string_free(string, TRUE);
        string = smaller;
    }
}

// The byte offset of a character position within the text.
gsize byte_offset(const UnlimitedBuffer* self, guint position) noexcept {
    if (position >= self->characters) {
        return self->text->len;
    }
    if (self->text->len == self->characters) {
        return position; // all ASCII, as digits are
    }
    return static_cast<gsize>(g_utf8_offset_to_pointer(self->text->str, position) -
                              self->text->str);
}

bool windowed(const UnlimitedBuffer* self) noexcept {
    return self->start != 0 || self->end != self->characters;
}

void place_window(UnlimitedBuffer* self, guint start, guint end) noexcept {
    self->start = start;
    self->end = end;
    self->start_byte = byte_offset(self, start);
    self->end_byte = byte_offset(self, end);
    self->shown_stale = true;
}

guint window_to_whole(const UnlimitedBuffer* self, guint position) noexcept {
    const guint count = self->end - self->start;
    if (position == 0) {
        return 0;
    }
    if (position >= count) {
        return self->characters;
    }
    return self->start + position;
}

const gchar* get_text(GtkEntryBuffer* buffer, gsize* n_bytes) noexcept {
    UnlimitedBuffer* self = self_of(buffer);
    if (self->end == self->characters) {
        // The window runs to the text's end: its terminated tail.
        if (n_bytes) {
            *n_bytes = self->text->len - self->start_byte;
        }
        return self->text->str + self->start_byte;
    }
    if (self->shown_stale) {
        g_string_assign(self->shown, "");
        g_string_append_len(self->shown, self->text->str + self->start_byte,
                            static_cast<gssize>(self->end_byte - self->start_byte));
        shrink(self->shown);
        self->shown_stale = false;
    }
    if (n_bytes) {
        *n_bytes = self->shown->len;
    }
    return self->shown->str;
}

guint get_length(GtkEntryBuffer* buffer) noexcept {
    const UnlimitedBuffer* self = self_of(buffer);
    return self->end - self->start;
}

guint insert_text(GtkEntryBuffer* buffer, guint position, const gchar* chars,
                  guint n_chars) noexcept {
    UnlimitedBuffer* self = self_of(buffer);
    const guint count = self->end - self->start;
    position = position > count ? count : position;
    const guint whole = window_to_whole(self, position);
    // At an edge with hidden text beyond it, the insertion goes to the hidden text: the
    // window stays as it is.
    const bool hidden = (position == 0 && self->start > 0) ||
                        (position == count && self->end < self->characters && position > 0);
    const gchar* stop = g_utf8_offset_to_pointer(chars, n_chars);
    const auto bytes = static_cast<gssize>(stop - chars);
    g_string_insert_len(self->text, static_cast<gssize>(byte_offset(self, whole)), chars, bytes);
    self->characters += n_chars;
    ++self->revision;
    if (!hidden && self->span > 0 && whole + n_chars == self->characters &&
        self->end + n_chars == self->characters && count + n_chars > 2 * self->span) {
        // A long text at the end: the entry is shown its last characters alone, as if it had
        // been told of the text and then of the window moving to its end.
        place_window(self, self->start, self->start);
        if (count > 0) {
            gtk_entry_buffer_emit_deleted_text(buffer, 0, count);
        }
        place_window(self, self->characters - self->span, self->characters);
        gtk_entry_buffer_emit_inserted_text(buffer, 0, self->text->str + self->start_byte,
                                            self->span);
        return n_chars;
    }
    if (hidden) {
        if (whole <= self->start) {
            place_window(self, self->start + n_chars, self->end + n_chars);
        } else {
            place_window(self, self->start, self->end);
        }
        return n_chars;
    }
    place_window(self, self->start, self->end + n_chars);
    gtk_entry_buffer_emit_inserted_text(buffer, position, chars, n_chars);
    return n_chars;
}

guint delete_text(GtkEntryBuffer* buffer, guint position, guint n_chars) noexcept {
    UnlimitedBuffer* self = self_of(buffer);
    const guint count = self->end - self->start;
    position = position > count ? count : position;
    n_chars = n_chars > count - position ? count - position : n_chars;
    if (n_chars == 0) {
        return 0;
    }
    // The whole text's run, the hidden head or tail with it where an end is at an edge.
    const guint from = window_to_whole(self, position);
    const guint to = window_to_whole(self, position + n_chars);
    const gsize start = byte_offset(self, from);
    const gsize stop = byte_offset(self, to);
    g_string_erase(self->text, static_cast<gssize>(start), static_cast<gssize>(stop - start));
    shrink(self->text);
    self->characters -= to - from;
    ++self->revision;
    const guint window_start = from < self->start ? from : self->start;
    place_window(self, window_start, window_start + count - n_chars);
    gtk_entry_buffer_emit_deleted_text(buffer, position, n_chars);
    return n_chars;
}

void finalize(GObject* object) noexcept {
    UnlimitedBuffer* self = reinterpret_cast<UnlimitedBuffer*>(object);
    g_string_free(self->text, TRUE);
    g_string_free(self->shown, TRUE);
    parent_object_class->finalize(object);
}

void class_init(gpointer klass, gpointer) noexcept {
    parent_object_class = static_cast<GObjectClass*>(g_type_class_peek_parent(klass));
    static_cast<GObjectClass*>(klass)->finalize = &finalize;
    auto* buffer_class = static_cast<GtkEntryBufferClass*>(klass);
    buffer_class->get_text = &get_text;
    buffer_class->get_length = &get_length;
    buffer_class->insert_text = &insert_text;
    buffer_class->delete_text = &delete_text;
}

void instance_init(GTypeInstance* instance, gpointer) noexcept {
    UnlimitedBuffer* self = reinterpret_cast<UnlimitedBuffer*>(instance);
    self->text = g_string_new(nullptr);
    self->shown = g_string_new(nullptr);
    self->characters = 0;
    self->revision = 0;
    self->start = self->end = 0;
    self->start_byte = self->end_byte = 0;
    self->shown_stale = true;
    self->span = 0;
}

GType unlimited_buffer_get_type() noexcept {
    static const GType type = g_type_register_static_simple(
        gtk_entry_buffer_get_type(), "QuantoraUnlimitedEntryBuffer", sizeof(UnlimitedBufferClass),
        &class_init, sizeof(UnlimitedBuffer), &instance_init, static_cast<GTypeFlags>(0));
    return type;
}

} // namespace

GtkEntryBuffer* unlimited_entry_buffer_new() noexcept {
    return static_cast<GtkEntryBuffer*>(g_object_new(unlimited_buffer_get_type(), nullptr));
}

bool is_unlimited_entry_buffer(GtkEntryBuffer* buffer) noexcept {
    return buffer && G_TYPE_CHECK_INSTANCE_TYPE(buffer, unlimited_buffer_get_type());
}

std::string_view whole_text(GtkEntryBuffer* buffer) noexcept {
    const UnlimitedBuffer* self = self_of(buffer);
    return {self->text->str, self->text->len};
}

guint whole_length(GtkEntryBuffer* buffer) noexcept {
    return self_of(buffer)->characters;
}

std::string_view whole_slice(GtkEntryBuffer* buffer, guint from, guint to) noexcept {
    const UnlimitedBuffer* self = self_of(buffer);
    to = to > self->characters ? self->characters : to;
    from = from > to ? to : from;
    const gsize start = byte_offset(self, from);
    return {self->text->str + start, byte_offset(self, to) - start};
}

guint64 text_revision(GtkEntryBuffer* buffer) noexcept {
    return self_of(buffer)->revision;
}

TextWindow text_window(GtkEntryBuffer* buffer) noexcept {
    const UnlimitedBuffer* self = self_of(buffer);
    return {self->start, self->end};
}

void set_text_window(GtkEntryBuffer* buffer, TextWindow window) noexcept {
    UnlimitedBuffer* self = self_of(buffer);
    const guint end = window.end > self->characters ? self->characters : window.end;
    const guint start = window.start > end ? end : window.start;
    if (start == self->start && end == self->end) {
        return;
    }
    // The entry lays out its text as it is told of each step: what goes goes first, so that
    // no step shows it more than the larger of the two windows' ends.
    if (start >= self->end || end <= self->start) {
        const guint gone = self->end - self->start;
        place_window(self, start, start);
        if (gone > 0) {
            gtk_entry_buffer_emit_deleted_text(buffer, 0, gone);
        }
    } else {
        if (start > self->start) {
            const guint gone = start - self->start;
            place_window(self, start, self->end);
            gtk_entry_buffer_emit_deleted_text(buffer, 0, gone);
        }
        if (end < self->end) {
            const guint gone = self->end - end;
            place_window(self, self->start, end);
            gtk_entry_buffer_emit_deleted_text(buffer, end - self->start, gone);
        }
    }
    if (start < self->start) {
        const guint old_start = self->start;
        place_window(self, start, self->end);
        gtk_entry_buffer_emit_inserted_text(buffer, 0, self->text->str + self->start_byte,
                                            old_start - start);
    }
    if (end > self->end) {
        const guint count = self->end - self->start;
        const gsize old_end_byte = self->end_byte;
        const guint old_end = self->end;
        place_window(self, self->start, end);
        gtk_entry_buffer_emit_inserted_text(buffer, count, self->text->str + old_end_byte,
                                            end - old_end);
    }
    if (!windowed(self)) {
        shrink(self->shown);
    }
}

void set_window_span(GtkEntryBuffer* buffer, guint span) noexcept {
    self_of(buffer)->span = span;
}

guint whole_position(GtkEntryBuffer* buffer, guint window_position) noexcept {
    return window_to_whole(self_of(buffer), window_position);
}

void release_free_memory() noexcept {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace forms::gtk
