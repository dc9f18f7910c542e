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
// Whether the display shows a top-level window of that title (one there and mapped).
bool displayShowsWindow(const std::string& title);
// Presses and lets go of the key (an X key name such as "Left"), with the Control key held
// when asked, on the top-level window of that title, as the keyboard sends it to the focused
// window; false without a display, such a window or such a key.
bool pressKeyOnWindow(const std::string& title, const std::string& key, bool control);
