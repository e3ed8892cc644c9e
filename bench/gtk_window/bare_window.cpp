// The reference for the native window's benchmark: a GTK 3 window of the same client size
// holding one entry and nothing else, with the same toolkit set-up as the program. It stands
// at the screen's top left, clear of the program's centred window, so that both can be up and
// drawn at once; with --centred it stands where the program does, to be measured in its place.
//   bare_window [--centred]
#include <cstring>

#include <gtk/gtk.h>

int main(int argc, char** argv) {
    // Neither window draws with GL. Left on, the first GTK program on a display loads the GL
    // driver to probe its visuals (about 11 MB of private memory; GDK keeps the answer in a
    // root window property for the programs after it).
    g_setenv("GDK_GL", "disable", FALSE);
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Bare entry");
    gtk_window_set_default_size(GTK_WINDOW(window), 218, 153);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    if (argc == 2 && std::strcmp(argv[1], "--centred") == 0) {
        gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    } else {
        gtk_window_move(GTK_WINDOW(window), 0, 0);
    }
    GtkWidget* entry = gtk_entry_new();
    gtk_widget_set_valign(entry, GTK_ALIGN_START);
    gtk_container_add(GTK_CONTAINER(window), entry);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
