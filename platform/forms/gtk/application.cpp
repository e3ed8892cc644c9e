#include "forms/gtk/application.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <stdexcept>

#include "forms/form.h"
#include "forms/gtk/typeface.h"
#include "rtl/text.h"

namespace forms::gtk {
namespace {

// Prepares the process before GTK opens the display.
void prepare() noexcept {
    // GDK otherwise loads the GL driver to probe visuals that this window never uses.
    g_setenv("GDK_GL", "disable", FALSE);
    add_application_fonts();
}

} // namespace

std::u16string program_file_path(const char* argv0) {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            path = argv0 ? argv0 : "";
            break;
        }
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            break;
        }
        path.resize(path.size() * 2);
    }
    // A file name that is no UTF-8 keeps what can be read of it: its ASCII characters.
    if (auto utf16 = rtl::from_utf8(path)) {
        return *utf16;
    }
    std::u16string ascii;
    for (const char c : path) {
        if (static_cast<unsigned char>(c) < 0x80) {
            ascii += static_cast<char16_t>(c);
        }
    }
    return ascii;
}

Application::Application(int& argc, char**& argv, std::span<const IconImage> icon)
    : model_((prepare(),
              title_from_module_path(program_file_path(argc > 0 ? argv[0] : nullptr), title_case)),
             dialogs_, clipboard_) {
    model_.set_host(this);
    if (!gtk_init_check(&argc, &argv)) {
        throw std::runtime_error("The display could not be opened");
    }
    gdk_event_handler_set(&dispatch, this, nullptr);
    // A middle click pastes X's primary selection into an entry, around every rule of the
    // display's paste: not in this program.
    g_object_set(gtk_settings_get_default(), "gtk-enable-primary-paste", FALSE, nullptr);
    // The pictures themselves, not a name in the icon theme: no theme to load at start.
    for (const IconImage& image : icon) {
        GdkPixbuf* picture =
            gdk_pixbuf_new_from_data(image.rgba, GDK_COLORSPACE_RGB, TRUE, 8, image.size,
                                     image.size, image.size * 4, nullptr, nullptr);
        if (picture) {
            icon_ = g_list_append(icon_, picture);
        }
    }
    dialogs_.on_box_opened = [this] { model_.box_opened(); };
    dialogs_.on_box_closed = [this] { model_.box_closed(); };
}

Application::~Application() {
    gdk_event_handler_set(&pass_on, nullptr, nullptr);
    dialogs_.on_box_opened = nullptr;
    dialogs_.on_box_closed = nullptr;
    dialogs_.set_parent(nullptr);
    windows_.clear();
    g_list_free_full(icon_, g_object_unref);
}

void Application::form_created(Form& form) {
    const bool main = model_.main_form() == &form && windows_.empty();
    FormWindow& window = windows_.add(form, clipboard_);
    if (icon_) {
        window.set_icon(icon_);
    }
    if (main) {
        dialogs_.set_parent(window.window());
        window.on_close = [this] { close(); };
    }
}

void Application::pass_on(GdkEvent* event, gpointer) noexcept {
    gtk_main_do_event(event);
}

namespace {

// Alt+F4, which closes the active window where the compositor leaves the key to its clients
// (weston); a window manager that takes it for itself never passes it on.
bool is_close_key(const GdkEvent* event) noexcept {
    if (event->type != GDK_KEY_PRESS) {
        return false;
    }
    const GdkEventKey& key = event->key;
    const guint modifiers = key.state & static_cast<guint>(gtk_accelerator_get_default_mod_mask());
    const guint shift = GDK_SHIFT_MASK;
    return (key.keyval == GDK_KEY_F4 || key.keyval == GDK_KEY_KP_F4) &&
           (modifiers & ~shift) == static_cast<guint>(GDK_MOD1_MASK);
}

// A release of the left button on the close button of the title bar that GTK draws itself
// (client-side decorations, as under Wayland) of the window.
bool is_close_button_click(const GdkEvent* event, const GtkWidget* window) noexcept {
    if (event->type != GDK_BUTTON_RELEASE || event->button.button != 1) {
        return false;
    }
    GtkWidget* widget = gtk_get_event_widget(const_cast<GdkEvent*>(event));
    if (!widget || !GTK_IS_BUTTON(widget) || gtk_widget_get_toplevel(widget) != window) {
        return false;
    }
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    return gtk_style_context_has_class(style, "titlebutton") &&
           gtk_style_context_has_class(style, "close");
}

} // namespace

void Application::dispatch(GdkEvent* event, gpointer self) noexcept {
    auto* application = static_cast<Application*>(self);
    const FormWindow* main = application->main_window();
    GtkWidget* main_widget = main ? GTK_WIDGET(main->window()) : nullptr;
    const GdkWindow* main_native = main_widget ? gtk_widget_get_window(main_widget) : nullptr;
    if (application->dialogs_.box_up()) {
        // GTK keeps every event of other windows from the box's modal grab, a request to
        // close the main window among them (its window manager's, or a click on the close
        // button of the title bar that GTK draws): that one still ends the program.
        if ((event->type == GDK_DELETE && main_native && event->any.window == main_native) ||
            (main_widget && is_close_button_click(event, main_widget))) {
            application->close();
            return;
        }
        // Alt+F4 closes the box, as its OK button does: the grab gives the box every key.
        if (is_close_key(event)) {
            application->dialogs_.close_box();
            return;
        }
    } else if (is_close_key(event) && main_native && event->any.window == main_native) {
        application->close();
        return;
    }
    gtk_main_do_event(event);
}

void Application::close() noexcept {
    dialogs_.close_all();
    if (running_) {
        running_ = false;
        gtk_main_quit();
    }
}

void Application::Run() {
    FormWindow* main = main_window();
    if (!main) {
        return;
    }
    main->show();
    running_ = true;
    gtk_main();
    running_ = false;
}

} // namespace forms::gtk
