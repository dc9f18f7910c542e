/*
 * Acts on the tests' X display from outside the program: moves the pointer, asks a window to
 * close, tells whether one is shown and sends it keys. Each public function opens its own
 * connection and closes it before returning, so calls share no state here. Those aimed at a window
 * find it by title through windowTitled, where 0 means no match. True from a sending function
 * means the request went out, not that the program has acted on it.
 */
#include "tests/app/DisplayPointer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

bool nudgeDisplayPointer() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    Window root = DefaultRootWindow(display), child = 0;
    int x = 0, y = 0, inChildX = 0, inChildY = 0;
    unsigned buttons = 0;
    XQueryPointer(display, root, &root, &child, &x, &y, &inChildX, &inChildY, &buttons);
    // x alone picks the direction for both axes: (500, 300) goes to (499, 299) and (0, 0) to (1,
    // 1), so a pointer at the left edge still moves.
    const int step = x > 0 ? -1 : 1;
    XWarpPointer(display, 0, root, 0, 0, 0, 0, x + step, y + step);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

namespace {

// The window of that title among the root's children and their children; 0 when none.
Window windowTitled(Display* display, Window parent, const std::string& title, int depth) {
    Window root = 0, up = 0, found = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (title == name) found = children[i];
            XFree(name);
        }
        // A depth of 2 at the root searches three levels, which also finds a titled window that a
        // window manager has put inside its frame.
        if (!found && depth > 0) found = windowTitled(display, children[i], title, depth - 1);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

bool askWindowToClose(const std::string& title) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Window window = windowTitled(display, DefaultRootWindow(display), title, 2);
    if (window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With no event mask the server delivers to the client that created the window, whatever
        // events it selected.
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }
    XCloseDisplay(display);
    return window != 0;
}

bool displayShowsWindow(const std::string& title) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Window window = windowTitled(display, DefaultRootWindow(display), title, 2);
    XWindowAttributes attributes{};
    // A window inside an unmapped parent is not IsViewable, so it counts as not shown.
    const bool shown = window && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    XCloseDisplay(display);
    return shown;
}

bool pressKeyOnWindow(const std::string& title, const std::string& key, bool control) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Window window = windowTitled(display, DefaultRootWindow(display), title, 2);
    // An unknown key name gives key code 0, which the check below turns into false.
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key.c_str()));
    const KeyCode controlCode = XKeysymToKeycode(display, XK_Control_L);
    if (window && code && controlCode) {
        auto send = [&](int type, KeyCode keycode, unsigned state) {
            XEvent event{};
            event.xkey.type = type;
            event.xkey.display = display;
            event.xkey.window = window;
            event.xkey.root = DefaultRootWindow(display);
            event.xkey.time = CurrentTime;
            event.xkey.same_screen = True;
            event.xkey.keycode = keycode;
            event.xkey.state = state;
            XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        };
        // The state tells the modifiers held just before an event: Control's own press carries 0,
        // its release ControlMask.
        const unsigned held = control ? ControlMask : 0;
        if (control) send(KeyPress, controlCode, 0);
        send(KeyPress, code, held);
        send(KeyRelease, code, held);
        if (control) send(KeyRelease, controlCode, ControlMask);
        XFlush(display);
    }
    XCloseDisplay(display);
    return window && code && controlCode;
}
