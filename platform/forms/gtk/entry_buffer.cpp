/*
 * Implements GtkEntryBuffer's storage over a GString that grows as needed. GTK counts in
 * characters while the string counts in bytes, so edits convert positions through byte_offset, and
 * the character count is kept beside the text. Each edit changes the text and the count first and
 * emits its signal last.
 */
#include "forms/gtk/entry_buffer.h"

namespace forms::gtk {
namespace {

struct UnlimitedBuffer {
    GtkEntryBuffer parent;
    GString* text;    // ours: UTF-8
    guint characters; // in text
};

struct UnlimitedBufferClass {
    GtkEntryBufferClass parent_class;
};

// Set in class_init and needed by finalize to chain up to GTK's own.
GObjectClass* parent_object_class = nullptr;

// The cast holds because parent is the first member of UnlimitedBuffer.
UnlimitedBuffer* self_of(GtkEntryBuffer* buffer) noexcept {
    return reinterpret_cast<UnlimitedBuffer*>(buffer);
}

// The byte offset of a character position within the text.
gsize byte_offset(const UnlimitedBuffer* self, guint position) noexcept {
    // For the text "aé€" the positions 0, 1, 2 and 3 give the bytes 0, 1, 3 and 6; the last comes
    // from here without walking the string.
    if (position >= self->characters) {
        return self->text->len;
    }
    return static_cast<gsize>(g_utf8_offset_to_pointer(self->text->str, position) -
                              self->text->str);
}

const gchar* get_text(GtkEntryBuffer* buffer, gsize* n_bytes) noexcept {
    UnlimitedBuffer* self = self_of(buffer);
    // A caller that does not want the size passes null.
    if (n_bytes) {
        *n_bytes = self->text->len;
    }
    // The pointer is the string's own storage, valid only until the next edit, which may move it.
    return self->text->str;
}

guint get_length(GtkEntryBuffer* buffer) noexcept {
    return self_of(buffer)->characters;
}

guint insert_text(GtkEntryBuffer* buffer, guint position, const gchar* chars,
                  guint n_chars) noexcept {
    UnlimitedBuffer* self = self_of(buffer);
    // A position past the end appends.
    position = position > self->characters ? self->characters : position;
    // Walks n_chars characters to find the byte length, so chars must hold at least that many in
    // valid UTF-8.
    const gchar* end = g_utf8_offset_to_pointer(chars, n_chars);
    const auto bytes = static_cast<gssize>(end - chars);
    g_string_insert_len(self->text, static_cast<gssize>(byte_offset(self, position)), chars, bytes);
    self->characters += n_chars;
    // Listeners read the buffer from this signal, so text and count must already agree; position
    // is the clamped one.
    gtk_entry_buffer_emit_inserted_text(buffer, position, chars, n_chars);
    return n_chars;
}

guint delete_text(GtkEntryBuffer* buffer, guint position, guint n_chars) noexcept {
    UnlimitedBuffer* self = self_of(buffer);
    if (position > self->characters) {
        position = self->characters;
    }
    // Compared by subtraction because position + n_chars could wrap around. With 5 characters,
    // position 3 and n_chars 10, 2 are deleted.
    if (n_chars > self->characters - position) {
        n_chars = self->characters - position;
    }
    if (n_chars == 0) {
        return 0;
    }
    // Both offsets are taken before the erase, while characters still matches the text.
    const gsize start = byte_offset(self, position);
    const gsize stop = byte_offset(self, position + n_chars);
    g_string_erase(self->text, static_cast<gssize>(start), static_cast<gssize>(stop - start));
    self->characters -= n_chars;
    gtk_entry_buffer_emit_deleted_text(buffer, position, n_chars);
    return n_chars;
}

void finalize(GObject* object) noexcept {
    UnlimitedBuffer* self = reinterpret_cast<UnlimitedBuffer*>(object);
    g_string_free(self->text, TRUE);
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
    // An empty string rather than a null one, so get_text has a valid pointer from the start.
    self->text = g_string_new(nullptr);
    self->characters = 0;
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

} // namespace forms::gtk
