#pragma once

// Shows the window on a real display through SDL2: mouse clicks and drags become touches,
// keyboard text goes to the first responder, Ctrl+Left and Ctrl+Right turn the device to the
// left and to the right (the window takes the turned screen's size), and the picture is drawn
// again only when something changed (or while something animates). Once open, the shell is a
// source of the main run loop (its input is read by every run, nested ones too, in the common
// modes) and a presenter of the display cycle (it draws at the end of a turn).

#include <cstddef>
#include <memory>
#include <string>

#include "platform/graphics/Bitmap.h"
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
    // Draws now.
    void present();
    // A click as the display would send it: down and up at a window point, through the
    // same event handling as the mouse, handled at once.
    void click(CGPoint point);
    // The same, queued for the run loop to read as it reads a person's clicks.
    void postClick(CGPoint point);
    // How many frames were drawn (tests check that an idle window does not redraw), by this
    // shell and by every shell of the process.
    int framesPresented() const;
    // Whether the display has shown the window yet: its first exposure, which comes in when
    // the display gets to it, draws the window again.
    bool exposed() const;
    static long framesPresentedInProcess();
    // Whether the person asked a window of the process to close (its close button, the
    // desktop's quit). A loop that runs in place of the main one (the crash alert's) asks
    // this to end the program as the main loop would.
    static bool closeRequested();
    // What the window shows, read back from the display (a null bitmap when it is not open).
    Bitmap capture() const;

private:
    struct Impl;
    class Source;
    std::shared_ptr<Impl> impl_;
    std::shared_ptr<Source> source_;
    std::size_t presenter_ = 0;
};
