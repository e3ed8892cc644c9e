// The size of the frame that the window manager will put around a toplevel, known before the
// window is mapped (the window manager's answer to _NET_REQUEST_FRAME_EXTENTS), so that the
// window can be centred by its outer size from its first show.
#pragma once

#include <gtk/gtk.h>

namespace forms::gtk {

struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// Realizes the toplevel and asks the window manager; all zero on a display without a window
// manager that answers such requests, or not an X display. Waits at most about 200 ms for the
// answer. Never throws.
FrameExtents frame_extents_before_map(GtkWidget* toplevel) noexcept;

} // namespace forms::gtk
