/*
 * Drives a window in a test as a person would, by touches and typing, and reports what goes wrong
 * as test failures. Most actions find a view, hand the touch to a TouchInjector and then settle,
 * which runs the main run loop until it is idle, so the next step sees the finished interface. The
 * application, the appearance settings, the alerts and the device profile are shared by the whole
 * process, so one driver should live at a time. Failures are recorded without ending the test; the
 * returned bool lets the caller stop.
 */
#include "tests/support/ui/UIDriver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIAppearance.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"

// GoogleTest finds these overloads by argument type and uses them to print geometry in failure
// messages; expectTypingInSight prints its line through them too.
void PrintTo(const CGPoint& p, std::ostream* out) { *out << "{" << p.x << ", " << p.y << "}"; }
void PrintTo(const CGSize& s, std::ostream* out) { *out << "{" << s.width << ", " << s.height << "}"; }
void PrintTo(const CGRect& r, std::ostream* out) {
    *out << "{{" << r.origin.x << ", " << r.origin.y << "}, {" << r.size.width << ", " << r.size.height << "}}";
}

UIDriver::UIDriver(const std::string& device) {
    // Clears what an earlier test may have left in the shared objects before this driver's window
    // exists.
    UIAlertView::discardAll();
    UIActionSheet::discardAll();
    UIAppearance::reset();
    UIApplication::sharedApplication().reset();
    auto profile = DeviceProfile::named(device);
    EXPECT_TRUE(profile) << "unknown device " << device;
    // An unknown name has already failed the test above; falling back to the iPad keeps the empty
    // optional from being dereferenced.
    UIDevice::currentDevice().setProfile(profile ? *profile : *DeviceProfile::named("ipad"));
    window_ = std::make_shared<UIWindow>();
    window_->makeKeyAndVisible();
}

UIDriver::~UIDriver() {
    UIAlertView::discardAll();
    UIActionSheet::discardAll();
    // The controllers are let go while the window is still open, and the shared application is
    // reset only after it has closed.
    window_->setRootViewController(nullptr);
    window_->close();
    UIApplication::sharedApplication().reset();
    UIAppearance::reset();
}

// Lays out at once but does not run the run loop, so work queued by the controller waits for the
// next settle.
void UIDriver::setRoot(const UIViewControllerPtr& controller) {
    window_->setRootViewController(controller);
    window_->layoutIfNeeded();
}

// Found as a person would see it: laid out, as the next drawing would be.
UIView* UIDriver::viewWithText(const std::string& text) {
    window_->layoutIfNeeded();
    return UIFinder(*window_).viewWithText(text);
}

// Does not lay out first, unlike the search by text.
UIView* UIDriver::viewWithTagPath(const std::string& path) {
    return UIFinder(*window_).viewWithTagPath(UIFinder::parseTagPath(path));
}

std::vector<std::string> UIDriver::visibleTexts() {
    window_->layoutIfNeeded();
    return UIFinder(*window_).visibleTexts();
}

// Records the failure itself, with the reason the run loop gives, so callers can pass the result
// on or drop it without losing the message.
bool UIDriver::settle(double timeoutSeconds) {
    std::string why;
    if (RunLoop::main().runUntilIdle(timeoutSeconds, &why)) return true;
    ADD_FAILURE() << "the interface did not settle in " << timeoutSeconds << " s: " << why;
    return false;
}

bool UIDriver::tap(const std::string& text) {
    UIView* view = viewWithText(text);
    if (!view) {
        // Lists every text on screen, so a misspelt or changed label can be told from a screen
        // that never appeared.
        std::string shown;
        for (const auto& t : visibleTexts()) shown += " \"" + t + "\"";
        ADD_FAILURE() << "no view shows \"" << text << "\"; on screen:" << shown;
        return false;
    }
    return tapView(view);
}

bool UIDriver::tapView(const UIView* view) {
    std::string why;
    if (TouchInjector(*window_).tapView(view, &why)) return settle();
    ADD_FAILURE() << "cannot tap " << (view ? view->description() : "nothing") << ": " << why;
    return false;
}

bool UIDriver::tapTagPath(const std::string& path) {
    UIView* view = viewWithTagPath(path);
    if (!view) {
        ADD_FAILURE() << "no view with tag path " << path;
        return false;
    }
    return tapView(view);
}

// A touch that nothing takes is not a failure here: the caller gets false and decides. The result
// of settling is dropped because settle reports its own failure.
bool UIDriver::tapAt(double x, double y) {
    bool taken = TouchInjector(*window_).tapAt({x, y});
    settle();
    return taken;
}

bool UIDriver::type(const std::string& text) {
    if (TouchInjector(*window_).typeText(text)) return settle();
    ADD_FAILURE() << "nothing takes typed text";
    return false;
}

bool UIDriver::pressReturn() {
    if (TouchInjector(*window_).pressReturn()) return settle();
    ADD_FAILURE() << "nothing takes typed text";
    return false;
}

bool UIDriver::swipe(const UIView* view, unsigned direction) {
    CGRect r;
    std::string why;
    // Works from the part of the view that can be seen, so a view partly scrolled away is still
    // swiped where a finger could reach it.
    if (!TouchInjector(*window_).visibleRect(view, &r, &why)) {
        ADD_FAILURE() << "cannot swipe " << (view ? view->description() : "nothing") << ": " << why;
        return false;
    }
    // The directions are bits and add up: from a middle of (200, 300), left ends at (50, 300), and
    // left with up ends at (50, 150). Opposite directions cancel out and leave no movement.
    CGPoint from{CGRectGetMidX(r), CGRectGetMidY(r)}, to = from;
    if (direction & UISwipeGestureRecognizerDirectionLeft) to.x -= 150;
    if (direction & UISwipeGestureRecognizerDirectionRight) to.x += 150;
    if (direction & UISwipeGestureRecognizerDirectionUp) to.y -= 150;
    if (direction & UISwipeGestureRecognizerDirectionDown) to.y += 150;
    if (TouchInjector(*window_).swipe(from, to)) return settle();
    ADD_FAILURE() << "nothing takes touches at the view";
    return false;
}

bool UIDriver::drag(CGPoint from, CGPoint to, int steps) {
    if (TouchInjector(*window_).drag(from, to, steps)) return settle();
    ADD_FAILURE() << "nothing takes touches at " << from.x << " " << from.y;
    return false;
}

bool UIDriver::longPressAndDrag(CGPoint from, CGPoint to, int steps) {
    if (TouchInjector(*window_).longPressAndDrag(from, to, steps)) return settle();
    ADD_FAILURE() << "nothing takes touches at " << from.x << " " << from.y;
    return false;
}

// As with tapAt, false means that nothing moved and is not recorded as a failure.
bool UIDriver::scroll(CGPoint at, double dx, double dy) {
    bool moved = TouchInjector(*window_).scroll(at, dx, dy);
    settle();
    return moved;
}

bool UIDriver::back() {
    // A push still sliding in has its bar by the time a person could reach it.
    settle();
    UIButton* button = UIFinder::visibleBackButton(*window_);
    if (!button) {
        ADD_FAILURE() << "no back button on screen";
        return false;
    }
    return tapView(button);
}

std::vector<UIViewController*> UIDriver::navigationStack() { return UIFinder::navigationStack(*window_); }

UIAlertView* UIDriver::alert() {
    auto list = alerts();  // settled
    // Looks only at the front of the list, and gives null if that alert is not visible. The
    // pointer does not keep the alert alive, so ask again after anything that may dismiss it.
    return list.empty() || !list.front()->isVisible() ? nullptr : list.front().get();
}

bool UIDriver::pressAlertButton(const std::string& title) {
    UIAlertView* shown = alert();
    if (!shown) {
        ADD_FAILURE() << "no alert on screen";
        return false;
    }
    // The first button with exactly this title wins.
    for (std::int64_t i = 0; i < shown->numberOfButtons(); ++i)
        if (shown->buttonTitleAtIndex(i) == title) return pressAlertButton(i);
    ADD_FAILURE() << "the alert \"" << shown->title() << "\" has no button \"" << title << "\"";
    return false;
}

bool UIDriver::pressAlertButton(std::int64_t index) {
    UIAlertView* shown = alert();
    if (!shown || !shown->buttonAtIndex(index)) {
        ADD_FAILURE() << "no alert button " << index << " on screen";
        return false;
    }
    // Pressed by a touch on its view rather than by calling the alert, so a button that cannot be
    // reached fails the test.
    return tapView(shown->buttonAtIndex(index));
}

const std::vector<std::string>& UIDriver::openedURLs() { return UIApplication::sharedApplication().openedURLs(); }

Bitmap UIDriver::render() { return window_->renderBitmap(); }

// Draws the whole window for each call and cuts the coordinates to whole numbers; to read many
// pixels, call render once and use its bitmap.
RGBA8 UIDriver::pixelAt(double x, double y) { return render().pixel(int(x), int(y)); }

CGRect UIDriver::safeFrame() {
    return UIEdgeInsetsInsetRect(window_->bounds(), UIDevice::currentDevice().safeAreaInsets());
}

// Makes three separate checks and records each that fails, so one run shows every problem. It
// stops early only when there is no line being typed.
bool UIDriver::expectTypingInSight() {
    settle();
    const std::optional<CGRect> line = UIFinder::typingLine(*window_);
    if (!line) {
        ADD_FAILURE() << "nothing is being typed";
        return false;
    }
    // The upper limit is the lower of the safe area's top and the title bar's bottom edge: with 20
    // and 64, the line must start at 64 or below. A hidden bar does not count.
    double top = safeFrame().origin.y;
    if (UINavigationController* stack = UIFinder::visibleNavigationController(*window_))
        if (UINavigationBar* bar = stack->navigationBar(); bar && !bar->isHidden())
            top = std::max(top, CGRectGetMaxY(bar->convertRectToView(bar->bounds(), nullptr)));
    const UIKeyboard& keys = window_->keyboard();
    // With the keys away, the lower limit is the bottom of the safe area.
    const double bottom = keys.isVisible() ? CGRectGetMinY(keys.frame()) : CGRectGetMaxY(safeFrame());
    const std::string shown = testing::PrintToString(*line);
    bool seen = true;
    // Half a point is allowed for rounding: with a limit of 64, a line starting at 63.6 passes and
    // one at 63.4 fails.
    if (line->origin.y < top - 0.5) {
        ADD_FAILURE() << "the line being typed " << shown << " lies under the title bar, which ends at " << top;
        seen = false;
    }
    if (CGRectGetMaxY(*line) > bottom + 0.5) {
        ADD_FAILURE() << "the line being typed " << shown << " lies under the keys, which start at " << bottom;
        seen = false;
    }
    std::string why;
    if (!UIFinder::isTypingShown(*window_, &why)) {
        ADD_FAILURE() << "the line being typed does not show whole: " << why;
        seen = false;
    }
    return seen;
}

std::string UIDriver::snapDirectory() {
    std::filesystem::path dir = std::filesystem::path(STELVANE_BINARY_DIR) / "test-snaps";
    std::error_code ignored;
    // An error here is ignored; if the directory cannot be made, writing a picture into it fails
    // and snap reports that.
    std::filesystem::create_directories(dir, ignored);
    return dir.string();
}

std::string UIDriver::snap(const std::string& name) {
    // An absolute name would replace the snap directory instead of being added to it.
    std::string path = (std::filesystem::path(snapDirectory()) / name).string();
    std::string error;
    EXPECT_TRUE(window_->renderPNG(path, &error)) << error;
    // The path comes back even if the picture could not be written.
    return path;
}

bool UIDriver::runScript(const std::string& script) {
    ScriptRunner::Options options;
    options.snapDirectory = snapDirectory();
    // Limits the script's waits with the shared ceiling.
    options.waitTimeout = waitCeiling();
    ScriptRunner runner(*window_, options);
    std::string error;
    if (runner.run(script, &error)) return true;
    ADD_FAILURE() << error;
    return false;
}
