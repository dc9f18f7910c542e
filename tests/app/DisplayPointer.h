#pragma once

// The display's own input, made as a person's mouse makes it: through a connection of its
// own to the X server the tests run under, so that it reaches the program over its display
// connection like any input.

// Moves the display's pointer by one point (within the screen); false without a display.
bool nudgeDisplayPointer();
