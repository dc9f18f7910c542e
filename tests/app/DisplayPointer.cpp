#include "tests/app/DisplayPointer.h"

#include <X11/Xlib.h>

bool nudgeDisplayPointer() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    Window root = DefaultRootWindow(display), child = 0;
    int x = 0, y = 0, inChildX = 0, inChildY = 0;
    unsigned buttons = 0;
    XQueryPointer(display, root, &root, &child, &x, &y, &inChildX, &inChildY, &buttons);
    const int step = x > 0 ? -1 : 1;
    XWarpPointer(display, 0, root, 0, 0, 0, 0, x + step, y + step);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}
