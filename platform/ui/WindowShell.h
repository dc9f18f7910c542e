#pragma once

// Shows the window on a real display through SDL2: mouse clicks and drags become touches,
// keyboard text goes to the first responder, and the picture is drawn again only when
// something changed (or while something animates).

#include <memory>
#include <string>

#include "platform/graphics/CGGeometry.h"

class UIWindow;

class WindowShell {
public:
    explicit WindowShell(UIWindow& window);
    ~WindowShell();
    WindowShell(const WindowShell&) = delete;
    WindowShell& operator=(const WindowShell&) = delete;

    // Shows another window from now on (the application's, after its launch screen).
    void setWindow(UIWindow& window);

    // Whether a display is there to open a window on.
    static bool displayAvailable();

    // False (with the reason) when no window can be opened.
    bool open(const std::string& title, std::string* error);
    bool isOpen() const;
    // Handles the waiting input, then draws when needed; false once the person closed the
    // window. Waits for input at most the given time.
    bool pumpEvents(double waitSeconds = 0);
    // Draws now.
    void present();
    // A click as the display would send it: down and up at a window point, through the
    // same event handling as the mouse.
    void click(CGPoint point);
    // How many frames were drawn (tests check that an idle window does not redraw).
    int framesPresented() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
