/*
 * Forwards SDL calls to a library that is loaded at run time, and gives a failure value or does
 * nothing when it is missing. Each stub looks its function up at its first call and keeps the
 * result in a static, null included, so a failed lookup is not tried again. The signatures must
 * match those of the SDL headers, because these definitions take the place of SDL's own.
 */
#include "platform/ui/SDLLibrary.h"

// Compiled on its own (see CMakeLists.txt), as DisplayConnection.cpp is: SDL_syswm.h brings the
// X11 headers and their macros.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <string>

// Built at the first call, so it does not depend on the order in which static objects are set up.
LazyLibrary& sdlLibrary() {
    static LazyLibrary library(STELVANE_SDL2_SONAME);
    return library;
}

// The stubs, one for each function of SDL the window shell calls. Without the library the video
// subsystem does not open, so the others are only reached once it is there; they answer as SDL
// does when it fails.

const char* SDL_GetError(void) {
    static const auto error = LAZY_FUNCTION(sdlLibrary(), SDL_GetError);
    if (error) return error();
    // Holds the text that the returned pointer refers to, which stays valid until this thread asks
    // again.
    thread_local std::string reason;
    reason = sdlLibrary().error();
    return reason.c_str();
}

SDL_bool SDL_SetHint(const char* name, const char* value) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_SetHint);
    return function ? function(name, value) : SDL_FALSE;
}

// SDL reports failure by a negative result, so the caller sees a missing library as a video
// subsystem that did not start.
int SDL_InitSubSystem(Uint32 flags) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_InitSubSystem);
    return function ? function(flags) : -1;
}

void SDL_QuitSubSystem(Uint32 flags) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_QuitSubSystem);
    if (function) function(flags);
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_CreateWindow);
    return function ? function(title, x, y, w, h, flags) : nullptr;
}

void SDL_DestroyWindow(SDL_Window* window) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_DestroyWindow);
    if (function) function(window);
}

void SDL_HideWindow(SDL_Window* window) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_HideWindow);
    if (function) function(window);
}

// SDL itself returns 0 when it has no ID to give.
Uint32 SDL_GetWindowID(SDL_Window* window) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_GetWindowID);
    return function ? function(window) : 0;
}

// Without the function w and h are left untouched, so a caller that reads them has to give them
// values beforehand.
void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_GetWindowSize);
    if (function) function(window, w, h);
}

void SDL_SetWindowSize(SDL_Window* window, int w, int h) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_SetWindowSize);
    if (function) function(window, w, h);
}

// The surface belongs to the window: SDL frees it with the window, and a resize makes it invalid,
// so it has to be fetched again after one.
SDL_Surface* SDL_GetWindowSurface(SDL_Window* window) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_GetWindowSurface);
    return function ? function(window) : nullptr;
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_UpdateWindowSurface);
    return function ? function(window) : -1;
}

// SDL requires info->version to be filled in before the call, as it tells SDL the layout the
// caller was built with.
SDL_bool SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_GetWindowWMInfo);
    return function ? function(window, info) : SDL_FALSE;
}

// SDL does not copy the pixels; they must outlive the surface made over them.
SDL_Surface* SDL_CreateRGBSurfaceWithFormatFrom(void* pixels, int width, int height, int depth, int pitch, Uint32 format) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_CreateRGBSurfaceWithFormatFrom);
    return function ? function(pixels, width, height, depth, pitch, format) : nullptr;
}

void SDL_FreeSurface(SDL_Surface* surface) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_FreeSurface);
    if (function) function(surface);
}

int SDL_LockSurface(SDL_Surface* surface) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_LockSurface);
    return function ? function(surface) : -1;
}

void SDL_UnlockSurface(SDL_Surface* surface) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_UnlockSurface);
    if (function) function(surface);
}

// The function behind the SDL_BlitSurface macro, which is why calls under that name end up here.
int SDL_UpperBlit(SDL_Surface* source, const SDL_Rect* sourceRect, SDL_Surface* destination, SDL_Rect* destinationRect) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_UpperBlit);
    return function ? function(source, sourceRect, destination, destinationRect) : -1;
}

int SDL_ConvertPixels(int width, int height, Uint32 sourceFormat, const void* source, int sourcePitch, Uint32 destinationFormat, void* destination, int destinationPitch) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_ConvertPixels);
    return function ? function(width, height, sourceFormat, source, sourcePitch, destinationFormat, destination, destinationPitch) : -1;
}

void SDL_PumpEvents(void) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_PumpEvents);
    if (function) function();
}

int SDL_PollEvent(SDL_Event* event) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_PollEvent);
    return function ? function(event) : 0;
}

// Without the function it returns at once rather than waiting out the timeout.
int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_WaitEventTimeout);
    return function ? function(event, timeout) : 0;
}

int SDL_PushEvent(SDL_Event* event) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_PushEvent);
    return function ? function(event) : -1;
}

SDL_bool SDL_HasEvents(Uint32 minType, Uint32 maxType) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_HasEvents);
    return function ? function(minType, maxType) : SDL_FALSE;
}

// Without the function the button mask is empty, and x and y are not written.
Uint32 SDL_GetMouseState(int* x, int* y) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_GetMouseState);
    return function ? function(x, y) : 0;
}

void SDL_StartTextInput(void) {
    static const auto function = LAZY_FUNCTION(sdlLibrary(), SDL_StartTextInput);
    if (function) function();
}
