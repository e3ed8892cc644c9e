/*
 * Shows modal message and error boxes and holds the caller until the box is answered. Both kinds
 * go through show(), whose gtk_dialog_run is a nested main loop, so other handlers, even another
 * show(), can run before it returns. open_ is the innermost box, which the closing calls and
 * is_box() act on.
 */
#include "forms/gtk/dialogs.h"

#include "rtl/text.h"

namespace forms::gtk {

void MessageDialogs::show(const std::u16string& title, const std::u16string& text,
                          GtkMessageType type) {
    if (closing_) {
        return;
    }
    const std::string caption = rtl::to_utf8(title);
    const std::string message = rtl::to_utf8(text);
    // The text is passed through "%s" since this parameter is a printf format: "100%" must appear
    // as written.
    GtkWidget* box = gtk_message_dialog_new(parent_, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s",
                                            message.c_str());
    gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    if (type == GTK_MESSAGE_ERROR) {
        // GTK 3's message dialogs show no icon of their own: the error icon is put in.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        GtkWidget* icon = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
        gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(box), icon);
        G_GNUC_END_IGNORE_DEPRECATIONS
        gtk_widget_show(icon);
    }
    gtk_window_set_resizable(GTK_WINDOW(box), FALSE);
    if (!parent_) {
        gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    }
    // Nested boxes unwind in order: B, opened over A, keeps A as outer and puts it back. The
    // destructor runs after gtk_widget_destroy, so on_box_closed finds the box gone.
    struct Open {
        MessageDialogs& dialogs;
        GtkWidget* outer;
        Open(MessageDialogs& d, GtkWidget* box) : dialogs(d), outer(d.open_) {
            dialogs.open_ = box;
            if (dialogs.on_box_opened) {
                dialogs.on_box_opened();
            }
        }
        ~Open() {
            dialogs.open_ = outer;
            if (dialogs.on_box_closed) {
                dialogs.on_box_closed();
            }
        }
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;
    } open(*this, box);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

void MessageDialogs::close_all() noexcept {
    // Makes later show() calls return at once, with no box.
    closing_ = true;
    if (open_) {
        // Only ends the run; show() then destroys the box.
        gtk_dialog_response(GTK_DIALOG(open_), GTK_RESPONSE_CLOSE);
    }
}

bool MessageDialogs::is_box(const GdkWindow* window) const noexcept {
    // An unrealized box has a null GdkWindow, which a null argument would otherwise match.
    return open_ && window && gtk_widget_get_window(open_) == window;
}

void MessageDialogs::close_box() noexcept {
    if (open_) {
        // Leaves closing_ alone, so later boxes can still open.
        gtk_window_close(GTK_WINDOW(open_));
    }
}

void MessageDialogs::show_message(const std::u16string& title, const std::u16string& text) {
    show(title, text, GTK_MESSAGE_OTHER);
}

void MessageDialogs::show_error(const std::u16string& title, const std::u16string& text) {
    show(title, text, GTK_MESSAGE_ERROR);
}

} // namespace forms::gtk
