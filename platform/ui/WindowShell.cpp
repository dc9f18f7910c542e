#include "platform/ui/WindowShell.h"

#include <SDL2/SDL.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/DisplayCycle.h"
#include "platform/ui/DisplayConnection.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace {

// How often the run loop reads the window's input while it waits on a display whose
// connection it cannot wait on: twice a frame.
constexpr double kInputPollSeconds = 1.0 / 120;
// A frame, while something moves: the loop turns and the window is drawn again.
constexpr double kFrameSeconds = 1.0 / 60;
// After a key the loop goes on turning a frame apart for a while: an input method answers a
// key over a connection of its own.
constexpr auto kAfterKey = std::chrono::milliseconds(500);

// Frames drawn by every shell; the main thread's.
long framesInProcess = 0;
// Whether a person asked a window of the process to close; the main thread's.
bool closeRequestedInProcess = false;

bool somethingMoves() {
    return UIView::runningAnimationCount() > 0 || UIActivityIndicatorView::animatingCount() > 0 ||
           UIScrollView::scrollingCount() > 0;
}

// Turns the device a quarter to the left (counter-clockwise) or to the right, as a person
// turns it in their hands; the screen goes to the next orientation, that way round, that the
// window's screen supports (by default a phone's skips upside down).
void turnDevice(const UIWindow& window, bool toTheLeft) {
    // A quarter turn to the left each: portrait, then the home button on the right (the
    // screen's landscape right), upside down, the home button on the left.
    static const UIInterfaceOrientation leftwards[] = {UIInterfaceOrientation::Portrait, UIInterfaceOrientation::LandscapeRight,
                                                       UIInterfaceOrientation::PortraitUpsideDown,
                                                       UIInterfaceOrientation::LandscapeLeft};
    UIViewControllerPtr root = window.rootViewController();
    if (root && !root->shouldAutorotate()) return;
    const unsigned supported = root ? root->supportedInterfaceOrientations() : UIInterfaceOrientationMaskAll;
    UIDevice& device = UIDevice::currentDevice();
    int at = 0;
    while (at < 4 && leftwards[at] != device.interfaceOrientation()) ++at;
    for (int step = 1; step < 4; ++step) {
        const UIInterfaceOrientation next = leftwards[(at + (toTheLeft ? step : 4 - step)) % 4];
        if (supported & (1u << int(next))) {
            device.setOrientation(next);
            return;
        }
    }
}

}  // namespace

struct WindowShell::Impl {
    UIWindow* window;
    SDL_Window* sdl = nullptr;
    bool quit = false;
    bool mouseDown = false;
    bool exposed = false;
    std::uint64_t drawnGeneration = 0;
    int frames = 0;
    double scale = 1;
    // The display connection's descriptor; -1: the input is polled.
    int descriptor = -1;
    std::chrono::steady_clock::time_point lastKey;

    explicit Impl(UIWindow& w) : window(&w) {}

    CGPoint toWindow(int x, int y) const { return {x / scale, y / scale}; }

    // The window leaves the display at once: what the program does before it ends (its
    // will-terminate work, the work it waits for) goes on unseen.
    void requestClose() {
        if (sdl && !quit) SDL_HideWindow(sdl);
        quit = true;
        closeRequestedInProcess = true;
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT: requestClose(); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) drawnGeneration = 0;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) exposed = true;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) requestClose();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown = true;
            window->sendTouch(UITouchPhase::Began, toWindow(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown) window->sendTouch(UITouchPhase::Moved, toWindow(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !mouseDown) break;
            mouseDown = false;
            window->sendTouch(UITouchPhase::Ended, toWindow(e.button.x, e.button.y));
            break;
        case SDL_MOUSEWHEEL: {
            // A notch of the wheel scrolls 40 points; up (away) moves the content down.
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            window->sendScroll(toWindow(x, y), e.wheel.x * 40 * flip, -e.wheel.y * 40 * flip);
            break;
        }
        case SDL_TEXTINPUT:
            lastKey = std::chrono::steady_clock::now();
            window->typeText(e.text.text);
            break;
        case SDL_KEYDOWN:
            lastKey = std::chrono::steady_clock::now();
            if (e.key.keysym.sym == SDLK_BACKSPACE) window->typeBackspace();
            else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) window->typeText("\n");
            // Ctrl+Left and Ctrl+Right turn the device; a held key turns it once.
            else if ((e.key.keysym.sym == SDLK_LEFT || e.key.keysym.sym == SDLK_RIGHT) && (e.key.keysym.mod & KMOD_CTRL) &&
                     !e.key.repeat)
                turnDevice(*window, e.key.keysym.sym == SDLK_LEFT);
            break;
        default: break;
        }
    }

    // Reads the input that waits; answers whether there was any.
    bool handleWaiting() {
        SDL_Event event;
        bool handled = false;
        while (SDL_PollEvent(&event)) {
            handle(event);
            handled = true;
        }
        return handled;
    }

    // Input already read off the connection (while drawing waited for the display's reply)
    // does not make it readable again: it goes to the queue the loop looks at before it waits.
    void takeReadInput() const {
        if (descriptor >= 0) SDL_PumpEvents();
    }

    std::optional<double> pollInterval() const {
        if (descriptor < 0) return kInputPollSeconds;
        // Queued input (a posted click, input read while drawing) is read without waiting.
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return 0.0;
        if (somethingMoves() || std::chrono::steady_clock::now() - lastKey < kAfterKey) return kFrameSeconds;
        return std::nullopt;
    }

    // The size may have changed with a rotation; then, or when something changed or moves,
    // the window is drawn again.
    void drawIfNeeded() {
        if (!sdl || quit) return;
        CGRect bounds = window->bounds();
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl, &w, &h);
        int wantW = int(std::ceil(bounds.size.width * scale)), wantH = int(std::ceil(bounds.size.height * scale));
        if (w != wantW || h != wantH) {
            SDL_SetWindowSize(sdl, wantW, wantH);
            drawnGeneration = 0;
        }
        if (somethingMoves() || drawnGeneration != UIView::displayGeneration()) present();
        takeReadInput();
    }

    void present() {
        if (!sdl) return;
        // Layout may change the generation; take it after drawing.
        draw();
        drawnGeneration = UIView::displayGeneration();
    }

    void draw() {
        Bitmap bitmap = window->renderBitmap();
        cairo_surface_t* surface = bitmap.surface();
        cairo_surface_flush(surface);
        // cairo's ARGB32 words are SDL's ARGB8888: the pixels go over as they are.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            cairo_image_surface_get_data(surface), bitmap.width(), bitmap.height(), 32,
            cairo_image_surface_get_stride(surface), SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* target = SDL_GetWindowSurface(sdl);
        if (source && target) {
            SDL_BlitSurface(source, nullptr, target, nullptr);
            SDL_UpdateWindowSurface(sdl);
            ++frames;
            ++framesInProcess;
        }
        if (source) SDL_FreeSurface(source);
    }
};

// The window's input, read by the main run loop: an idle window's loop sleeps until the
// display sends something.
class WindowShell::Source : public RunLoopSource {
public:
    explicit Source(std::weak_ptr<Impl> impl) : impl_(std::move(impl)) {}
    bool perform() override {
        auto impl = impl_.lock();
        return impl && impl->sdl && impl->handleWaiting();
    }
    std::optional<double> pollInterval() const override {
        auto impl = impl_.lock();
        return impl ? impl->pollInterval() : std::nullopt;
    }
    int descriptor() const override {
        auto impl = impl_.lock();
        return impl ? impl->descriptor : -1;
    }

private:
    std::weak_ptr<Impl> impl_;
};

WindowShell::WindowShell(UIWindow& window) : impl_(std::make_shared<Impl>(window)) {}

WindowShell::~WindowShell() {
    if (source_) RunLoop::main().removeSource(source_, NSRunLoopCommonModes);
    if (presenter_) DisplayCycle::removePresenter(presenter_);
    // The video subsystem stays up for the next window: started again at once, its display
    // check could fail on a busy machine and leave the next window on another driver, one the
    // display never sends anything to.
    if (impl_->sdl) SDL_DestroyWindow(impl_->sdl);
}

bool WindowShell::displayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool WindowShell::open(const std::string& title, std::string* error) {
    if (impl_->sdl) return true;
    // Nothing here needs to keep the display awake, and an idle window is not polled to do it.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SDL asks the session bus for the screen saver and the input method. Where there is none
    // (a virtual X server), libdbus would try to start one, and leaks a buffer when it cannot:
    // it is told at once that there is no bus.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") && !(runtime && std::filesystem::exists(std::string(runtime) + "/bus")))
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    CGRect bounds = impl_->window->bounds();
    impl_->scale = UIScreen::mainScreen().scale();
    impl_->sdl = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  int(std::ceil(bounds.size.width * impl_->scale)),
                                  int(std::ceil(bounds.size.height * impl_->scale)), SDL_WINDOW_SHOWN);
    if (!impl_->sdl) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_StartTextInput();
    impl_->descriptor = displayConnectionDescriptor(impl_->sdl);
    present();
    source_ = std::make_shared<Source>(impl_);
    RunLoop::main().addSource(source_, NSRunLoopCommonModes);
    std::weak_ptr<Impl> weak = impl_;
    presenter_ = DisplayCycle::addPresenter([weak] {
        if (auto impl = weak.lock()) impl->drawIfNeeded();
    });
    return true;
}

void WindowShell::setWindow(UIWindow& window) {
    impl_->window = &window;
    impl_->mouseDown = false;
    impl_->drawnGeneration = 0;
    present();
}

bool WindowShell::isOpen() const { return impl_->sdl != nullptr && !impl_->quit; }

void WindowShell::present() { impl_->present(); }

void WindowShell::click(CGPoint point) {
    postClick(point);
    impl_->handleWaiting();
}

void WindowShell::postClick(CGPoint point) {
    if (!impl_->sdl) return;
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(impl_->sdl);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = int(std::lround(point.x * impl_->scale));
    e.button.y = int(std::lround(point.y * impl_->scale));
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

int WindowShell::framesPresented() const { return impl_->frames; }

bool WindowShell::exposed() const { return impl_->exposed; }

long WindowShell::framesPresentedInProcess() { return framesInProcess; }

bool WindowShell::closeRequested() { return closeRequestedInProcess; }

Bitmap WindowShell::capture() const {
    SDL_Surface* shown = impl_->sdl ? SDL_GetWindowSurface(impl_->sdl) : nullptr;
    if (!shown) return Bitmap();
    Bitmap picture(shown->w, shown->h);
    cairo_surface_t* surface = picture.surface();
    cairo_surface_flush(surface);
    SDL_LockSurface(shown);
    // The display's pixels are opaque: as cairo's ARGB32 words they are already premultiplied.
    SDL_ConvertPixels(shown->w, shown->h, shown->format->format, shown->pixels, shown->pitch, SDL_PIXELFORMAT_ARGB8888,
                      cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface));
    SDL_UnlockSurface(shown);
    cairo_surface_mark_dirty(surface);
    return picture;
}
