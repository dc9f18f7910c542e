#include "platform/ui/DisplayConnection.h"

// Compiled on its own (see CMakeLists.txt): the X11 headers define macros (None, Status, Bool)
// that other files must not see.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

int displayConnectionDescriptor(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
        return ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}
