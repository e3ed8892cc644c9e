/*
 * Asks an X11 window manager how thick a frame it would put round a window that is not yet mapped,
 * then polls the window's property for the answer. The entry function realizes the toplevel,
 * checks that the root window lists the request as supported, sends it, and rereads the property
 * until it is complete or the wait runs out. Each early exit returns the zeros that the result
 * starts with.
 */
#include "forms/gtk/frame_extents.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace forms::gtk {
namespace {

// Whether the root window lists the atom among what its window manager supports.
bool supported(Display* display, Atom atom) noexcept {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom list = XInternAtom(display, "_NET_SUPPORTED", False);
    // A missing property still gives Success but leaves data null, so both are tested.
    if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 4096, False, XA_ATOM,
                           &type, &format, &count, &after, &data) != Success ||
        !data) {
        return false;
    }
    bool found = false;
    if (type == XA_ATOM && format == 32) {
        // Xlib hands over format 32 items as longs, eight bytes each on 64-bit Linux, so a cast to
        // a 32-bit type would misread them.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) {
            found = atoms[i] == atom;
        }
    }
    XFree(data);
    return found;
}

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
    // The caller's extents are written only from a full answer of four values, so a failed poll
    // leaves them as they were.
    const bool complete = type == XA_CARDINAL && format == 32 && count == 4;
    if (complete) {
        const auto* values = reinterpret_cast<const long*>(data);
        extents = FrameExtents{static_cast<int>(values[0]), static_cast<int>(values[1]),
                               static_cast<int>(values[2]), static_cast<int>(values[3])};
    }
    XFree(data);
    return complete;
}

} // namespace

FrameExtents frame_extents_before_map(GtkWidget* toplevel) noexcept {
    FrameExtents extents;
    // Realizing creates the native window without showing it; the request needs its XID.
    gtk_widget_realize(toplevel);
    GdkWindow* native = gtk_widget_get_window(toplevel);
    if (!native || !GDK_IS_X11_WINDOW(native)) {
        return extents;
    }
    Display* display = GDK_WINDOW_XDISPLAY(native);
    const Window window = GDK_WINDOW_XID(native);
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom property = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    if (!supported(display, request)) {
        return extents;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    for (int wait = 0; wait < 200; ++wait) {
        if (read_extents(display, window, property, extents)) {
            break;
        }
        g_usleep(1000);
    }
    return extents;
}

} // namespace forms::gtk
