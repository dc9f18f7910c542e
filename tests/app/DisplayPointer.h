#pragma once

// The display's own input, made as a person's mouse and desktop make it: through a connection
// of its own to the X server the tests run under, so that it reaches the program over its
// display connection like any input.

#include <string>

// Moves the display's pointer by one point (within the screen); false without a display.
bool nudgeDisplayPointer();
// Asks the top-level window of that title to close, as the desktop does when a person clicks
// its close button; false without a display or such a window.
bool askWindowToClose(const std::string& title);
