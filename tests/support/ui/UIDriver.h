#pragma once

// Drives screens in tests the way a person does: a fresh application with one window on a
// chosen device, finders by text, tag path and class, taps and typing through hit testing,
// alerts answered by pressing their buttons, the navigation stack, recorded side effects,
// pixels and PNG snaps (kept as artefacts for people to look at).

#include <cstdint>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIFinder.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "tests/support/RunLoopTesting.h"

// Readable geometry in test failures.
void PrintTo(const CGPoint& point, std::ostream* out);
void PrintTo(const CGSize& size, std::ostream* out);
void PrintTo(const CGRect& rect, std::ostream* out);

class UIDriver {
public:
    // "ipad", "iphone" or "iphone-notch". Resets the application, the appearance defaults
    // and pending alerts; makes a window key and visible.
    explicit UIDriver(const std::string& device = "ipad");
    ~UIDriver();
    UIDriver(const UIDriver&) = delete;
    UIDriver& operator=(const UIDriver&) = delete;

    UIWindow& window() { return *window_; }
    void setRoot(const UIViewControllerPtr& controller);

    UIView* viewWithText(const std::string& text);
    UIView* viewWithTagPath(const std::string& path);
    template <class T>
    std::vector<T*> viewsOfClass() {
        return UIFinder(*window_).viewsOfClass<T>();
    }
    std::vector<std::string> visibleTexts();

    // Runs the main run loop until it is idle (RunLoop::runUntilIdle: under a test clock by
    // moving it); fails the test after the timeout. The touch and alert methods below settle
    // by themselves.
    bool settle(double timeoutSeconds = waitCeiling());

    // Each fails the current test (and answers false) when the touch cannot happen.
    bool tap(const std::string& text);
    bool tapView(const UIView* view);
    bool tapTagPath(const std::string& path);
    bool tapAt(double x, double y);
    bool type(const std::string& text);
    bool pressReturn();
    // Settles, then taps the back button of the frontmost navigation bar that shows one.
    bool back();
    // Gestures, each through hit testing, settling afterwards. A swipe is a quick flick of
    // 150 points from the middle of the view.
    bool swipe(const UIView* view, unsigned direction);
    bool drag(CGPoint from, CGPoint to, int steps = 10);
    bool longPressAndDrag(CGPoint from, CGPoint to, int steps = 10);
    bool scroll(CGPoint at, double dx, double dy);

    std::vector<UIViewController*> navigationStack();

    std::vector<UIAlertViewPtr> alerts() {
        settle();
        return UIAlertView::pendingAlerts();
    }
    // The alert on screen, or nullptr.
    UIAlertView* alert();
    bool pressAlertButton(const std::string& title);
    bool pressAlertButton(std::int64_t index);

    const std::vector<std::string>& openedURLs();

    // The window less the device's safe-area insets: clear of the notch, the corners held
    // sideways and the home indicator's strip.
    CGRect safeFrame();
    // What a person sees of the line being typed (UIFinder::typingLine): all of it, below the
    // frontmost title bar (or the safe area's top) and above the keys with their bar, and
    // shown whole by every view holding it. Settles first; fails the current test otherwise.
    bool expectTypingInSight();

    Bitmap render();
    RGBA8 pixelAt(double x, double y);
    // Writes the window to <build>/test-snaps/<name> and answers the path.
    std::string snap(const std::string& name);
    // <build>/test-snaps, made when missing: where pictures for people go.
    static std::string snapDirectory();

    // Runs script lines (see ScriptRunner); fails the test with the script's error.
    bool runScript(const std::string& script);

private:
    UIWindowPtr window_;
};
