/* A clipboard owner that answers late: owns CLIPBOARD with a text and answers each request
 * for it after a delay, or never. Ends once another client has taken the selection and the
 * requests made before are answered, or after its lifetime. Prints "owning" once it owns
 * the selection.
 * Usage: late_owner TEXT DELAY_MS|never LIFETIME_S */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

/* Bounds both arrays in main. A request that arrives while all 64 places are taken is dropped and
   gets no answer. */
enum { most_pending = 64 };

/* Seconds on the monotonic clock, so that setting the wall clock moves neither the lifetime nor
   the delays. Only differences between two readings mean anything. */
static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: late_owner TEXT DELAY_MS|never LIFETIME_S\n");
        return 2;
    }
    const char* text = argv[1];
    const int never = strcmp(argv[2], "never") == 0;
    const double delay = never ? 0 : atof(argv[2]) / 1000.0;
    const double end = now() + atof(argv[3]);
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "late_owner: no display\n");
        return 1;
    }
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom plain = XInternAtom(display, "text/plain;charset=utf-8", False);
    /* A time stamp of the server's: a property change on our window brings one. */
    XSelectInput(display, window, PropertyChangeMask);
    /* The server reports this change with its own time in the PropertyNotify awaited below. The
       length 10 is that of the text without its terminating zero. */
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    (const unsigned char*)"late_owner", 10);
    XEvent event;
    do {
        XNextEvent(display, &event);
    } while (event.type != PropertyNotify);
    /* Ownership is taken with a time the server has just given, because it ignores a request whose
       time lies before the selection's last change or after its own present. */
    XSetSelectionOwner(display, clipboard, window, event.xproperty.time);
    /* The query waits for the server's reply, so the ownership request has been handled before
       "owning" is printed. */
    if (XGetSelectionOwner(display, clipboard) != window) {
        fprintf(stderr, "late_owner: could not own the clipboard\n");
        return 1;
    }
    printf("owning\n");
    /* Into a pipe stdout is buffered in blocks; without the flush a waiting reader would not see
       the line. */
    fflush(stdout);

    XSelectionRequestEvent pending[most_pending];
    double due[most_pending];
    int count = 0;
    int lost = 0;
    const int fd = ConnectionNumber(display);
    /* Losing the selection ends the loop only when the queue is empty, but the lifetime ends it
       even with requests waiting. With "never" nothing is queued, so the loss alone ends it. */
    while (now() < end && !(lost && count == 0)) {
        while (XPending(display)) {
            XNextEvent(display, &event);
            if (event.type == SelectionClear) {
                lost = 1;
            }
            if (event.type == SelectionRequest && !lost && !never && count < most_pending) {
                pending[count] = event.xselectionrequest;
                due[count] = now() + delay;
                ++count;
            }
        }
        for (int i = 0; i < count;) {
            if (now() < due[i]) {
                ++i;
                continue;
            }
            XSelectionRequestEvent* request = &pending[i];
            XSelectionEvent answer = {0};
            answer.type = SelectionNotify;
            answer.display = display;
            answer.requestor = request->requestor;
            answer.selection = request->selection;
            answer.target = request->target;
            answer.time = request->time;
            /* A requestor may name no property; the target's atom then serves as the property. */
            answer.property = request->property ? request->property : request->target;
            if (request->target == utf8 || request->target == plain ||
                request->target == XA_STRING) {
                /* The data must be in the requestor's property before the notification goes out,
                   since the requestor reads it on receiving that. */
                XChangeProperty(display, request->requestor, answer.property, request->target, 8,
                                PropModeReplace, (const unsigned char*)text, (int)strlen(text));
            } else if (request->target == targets) {
                /* Xlib takes data of format 32 as an array of longs, which is what Atom is, so the
                   array passes unconverted. */
                const Atom offered[] = {targets, plain, utf8, XA_STRING};
                XChangeProperty(display, request->requestor, answer.property, XA_ATOM, 32,
                                PropModeReplace, (const unsigned char*)offered, 4);
            } else {
                /* None tells the requestor that the target is refused. */
                answer.property = None;
            }
            XSendEvent(display, request->requestor, False, NoEventMask, (XEvent*)&answer);
            XFlush(display);
            /* The last entry fills the gap and i stays, so the moved entry is examined next. With
               three waiting and the first answered, the third moves to place 0 and count becomes
               2. */
            pending[i] = pending[--count];
            due[i] = due[count];
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        /* Set anew on each pass, as select may change it. Waking after 10 ms at the latest lets
           due answers go out without any X traffic. */
        struct timeval wait = {0, 10000};
        select(fd + 1, &readable, NULL, NULL, &wait);
    }
    return 0;
}
