#include "forms/gtk/frame_extents.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <poll.h>

namespace forms::gtk {
namespace {

constexpr gint64 answer_wait_us = 200 * 1000;

bool read_extents(Display* display, Window window, Atom property, FrameExtents& extents) noexcept {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) != Success ||
        !data) {
        return false;
    }
    const bool complete = type == XA_CARDINAL && format == 32 && count == 4;
    if (complete) {
        const auto* values = reinterpret_cast<const long*>(data);
        extents = FrameExtents{static_cast<int>(values[0]), static_cast<int>(values[1]),
                               static_cast<int>(values[2]), static_cast<int>(values[3])};
    }
    XFree(data);
    return complete;
}

struct Awaited {
    Window window;
    Atom property;
    int changes; // in the queue at the last look
};

// Looks through the queue for the property's change and takes nothing from it: the events
// stay for GDK.
Bool note_change(Display*, XEvent* event, XPointer data) noexcept {
    auto* awaited = reinterpret_cast<Awaited*>(data);
    if (event->type == PropertyNotify && event->xproperty.window == awaited->window &&
        event->xproperty.atom == awaited->property) {
        ++awaited->changes;
    }
    return False;
}

// Waits until the property of the window changes again or the time is up; false when it is up.
bool await_change(Display* display, Awaited& awaited, gint64 deadline) noexcept {
    const int before = awaited.changes;
    for (;;) {
        awaited.changes = 0;
        XEvent unused;
        XCheckIfEvent(display, &unused, &note_change, reinterpret_cast<XPointer>(&awaited));
        if (awaited.changes > before) {
            return true;
        }
        const gint64 left = deadline - g_get_monotonic_time();
        if (left <= 0) {
            return false;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>((left + 999) / 1000));
    }
}

} // namespace

FrameExtents frame_extents_before_map(GtkWidget* toplevel) noexcept {
    FrameExtents extents;
    GdkScreen* screen = gtk_widget_get_screen(toplevel);
    // GDK keeps what the root window says its window manager supports: no round trip here,
    // and no early realize without a window manager that answers.
    if (!screen || !GDK_IS_X11_SCREEN(screen) ||
        !gdk_x11_screen_supports_net_wm_hint(
            screen, gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS"))) {
        return extents;
    }
    gtk_widget_realize(toplevel);
    GdkWindow* native = gtk_widget_get_window(toplevel);
    if (!native || !GDK_IS_X11_WINDOW(native)) {
        return extents;
    }
    Display* display = GDK_WINDOW_XDISPLAY(native);
    const Window window = GDK_WINDOW_XID(native);
    const Atom request = gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(native),
                                                               "_NET_REQUEST_FRAME_EXTENTS");
    const Atom property =
        gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(native), "_NET_FRAME_EXTENTS");
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // A toplevel of GDK's hears its property changes: the answer wakes us.
    Awaited awaited{window, property, 0};
    const gint64 deadline = g_get_monotonic_time() + answer_wait_us;
    while (!read_extents(display, window, property, extents)) {
        if (!await_change(display, awaited, deadline)) {
            break;
        }
    }
    return extents;
}

} // namespace forms::gtk
