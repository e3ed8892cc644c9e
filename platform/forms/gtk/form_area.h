// The form's client area: a GtkFixed with a window of its own, in the form's client
// coordinates. It holds the native controls (the display's entry), each allocated exactly at
// the bounds its client gives, draws what the client draws under them (the windowless
// buttons), hands its pointer events to the client and never takes part in Tab's focus
// chain: its controls take the focus only when they are clicked.
#pragma once

#include <gtk/gtk.h>

#include "forms/controls.h"

namespace forms::gtk {

// What the area asks of the window it belongs to. Every call must not throw.
class AreaClient {
  public:
    virtual ~AreaClient() = default;
    virtual void area_size(int& width, int& height) const noexcept = 0;
    // Where a native child goes, in client coordinates.
    virtual Bounds child_bounds(GtkWidget* child) const noexcept = 0;
    virtual void draw_area(cairo_t* cr) noexcept = 0;
    virtual void button_event(const GdkEventButton& event) noexcept = 0;
    virtual void motion_event(const GdkEventMotion& event) noexcept = 0;
    virtual void leave_event(const GdkEventCrossing& event) noexcept = 0;
    virtual void grab_broken_event() noexcept = 0;
};

// The area's GType: "QuantoraFormArea", derived from GtkFixed.
GType form_area_get_type() noexcept;

// A new area (floating reference) that reports to the client; the client must outlive it
// or be taken away first with form_area_forget_client.
GtkWidget* form_area_new(AreaClient& client);
void form_area_forget_client(GtkWidget* area) noexcept;

} // namespace forms::gtk
