#pragma once

// The one window the size of the screen: it holds the root controller's view and, above
// it, presented controllers and alerts; it delivers touches through hit testing and
// gesture recognisers, sends typed text to the first responder, and draws the whole tree
// into a bitmap or a PNG file.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIView.h"

class UIViewController;
class UIWindow;
class UIKeyboard;
using UIWindowPtr = std::shared_ptr<UIWindow>;
using UIViewControllerPtr = std::shared_ptr<UIViewController>;

// Window levels: a window of a higher level lies over the windows below it.
inline constexpr double UIWindowLevelNormal = 0;
inline constexpr double UIWindowLevelStatusBar = 1000;
inline constexpr double UIWindowLevelAlert = 2000;

class UIWindow : public UIView {
public:
    // The size of the main screen.
    UIWindow();
    explicit UIWindow(CGRect frame);
    ~UIWindow() override;

    std::string className() const override { return "UIWindow"; }

    // A new size (the device turned) takes the keyboard along.
    void setFrame(CGRect frame) override;

    UIViewControllerPtr rootViewController() const { return root_; }
    // Its view fills the window; it appears when the window is visible.
    void setRootViewController(UIViewControllerPtr controller);
    // A window made visible while the application shows another (its first window) is laid
    // over that one, above the windows of a lower or equal level: the screen shows one tree.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    bool isVisible() const { return visible_; }
    // Takes the window off the application (and off the window it lies over); when it was
    // the key window, the newest remaining window becomes key.
    void close();
    double windowLevel() const { return windowLevel_; }
    void setWindowLevel(double level) { windowLevel_ = level; }

    UIResponder* firstResponder() const;
    void setFirstResponder(UIResponder* responder);

    // One finger: a touch at a point in window coordinates, in phases. Returns false when
    // nothing took it (ignored interaction, no view under a beginning touch). The timestamp
    // (seconds) is the event's time, now when not given; injected drags give their own so
    // that speeds do not depend on how fast the test runs.
    bool sendTouch(UITouchPhase phase, CGPoint point, std::optional<double> timestamp = std::nullopt);
    // A mouse wheel or trackpad scroll over a point: the nearest scroll view under it that
    // can move that way scrolls by the points given. False when none can.
    bool sendScroll(CGPoint point, double dx, double dy);
    // The touch in progress, if any.
    bool isTouching() const { return touch_ != nullptr; }
    // Typed text and the backspace key, for the first responder; false when there is none
    // that takes text.
    bool typeText(const std::string& text);
    bool typeBackspace();

    // The whole tree as it looks now (layout done first), at the screen's scale.
    Bitmap renderBitmap();
    void render(CGContext& context);
    bool renderPNG(const std::string& path, std::string* error = nullptr);

    UIResponder* nextResponder() const override;

    // A recogniser began on its own (a long press, from a timer): the view's touch is
    // cancelled as when it begins during a move.
    void recognizerBegan() { checkRecognizers(); }
    // Arbitration between the recognisers of the touch in progress (see UIGestureRecognizer).
    bool recognizerMayBegin(class UIGestureRecognizer& recognizer);
    void recognizerDidBegin(class UIGestureRecognizer& recognizer);

    // The on-screen keyboard of this window.
    UIKeyboard& keyboard();
    // While held, a change of first responder leaves the keyboard as it is (a responder
    // resigning on the way to the next one).
    void setKeyboardHeld(bool held) { keyboardHeld_ = held; }

private:
    void finishTouch(bool cancelled);
    void deliverToView(UITouchPhase phase);
    void checkRecognizers();

    void layOverFirstWindow();

    UIViewControllerPtr root_;
    bool visible_ = false;
    double windowLevel_ = UIWindowLevelNormal;
    std::weak_ptr<Object> firstResponder_;

    std::unique_ptr<UITouch> touch_;
    UIViewPtr touchView_;
    std::vector<std::shared_ptr<class UIGestureRecognizer>> recognizers_;
    bool viewCancelled_ = false;
    std::unique_ptr<UIKeyboard> keyboard_;
    bool keyboardHeld_ = false;
    // Tap counting goes by the program's time, whatever timestamps the touches carry.
    double lastTapTime_ = -1;
    CGPoint lastTapPoint_;
    int lastTapCount_ = 0;
};
