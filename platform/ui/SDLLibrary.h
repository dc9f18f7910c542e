#pragma once

// SDL, opened the first time a window is: a run without a display never loads it nor the
// sound, X11 and Wayland libraries it brings. The program is linked without it, and
// SDLLibrary.cpp defines the SDL functions the window shell calls as stubs that call through to
// it (see LazyLibrary.h). Without the library, opening the video subsystem fails with the
// loader's reason as SDL's error.

#include "platform/foundation/LazyLibrary.h"

LazyLibrary& sdlLibrary();
