#pragma once

// The descriptor of the display connection a window is drawn over: readable when the display
// has sent something (input, exposure) for the program to read.

struct SDL_Window;

// The X11 connection's descriptor; -1 on another display system (the window is then polled).
int displayConnectionDescriptor(SDL_Window* window);
