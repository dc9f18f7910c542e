#pragma once

// The display cycle of the main run loop, once a turn: before the loop waits (and when a run
// of it ends, nested runs too) the application's visible windows whose views need layout are
// laid out, then each presenter (a window shell on a display) draws what changed, once.
// Headless nothing is drawn until asked (renderPNG). The cycle also tells the main loop what
// keeps the interface from idle: a running animation or display link, a view awaiting layout,
// a change not yet through a cycle. Main thread only, like every view.

#include <cstddef>
#include <functional>

class DisplayCycle {
public:
    // Puts the cycle on the main run loop, in the common modes; later calls do nothing.
    // Windows, animations and display links install it when they are made.
    static void install();

    // A view asked for layout (UIView::setNeedsLayout).
    static void noteLayoutNeeded() { layoutNeeded() = true; }
    // Lays out, then presents, now (the observer does it each turn).
    static void run();

    // Draws a window where people see it; called in the display step of every cycle, it
    // draws when its window changed or something on it moves.
    using Presenter = std::function<void()>;
    static std::size_t addPresenter(Presenter presenter);
    static void removePresenter(std::size_t id);

    // Whether any visible window has a view that still needs layout.
    static bool isLayoutPending();
    // Whether a visible change has happened since the last cycle.
    static bool isDisplayPending();

private:
    static bool& layoutNeeded();
};
