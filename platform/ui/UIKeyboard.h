#pragma once

// The window's on-screen keyboard. It comes up when a responder that takes text (or has an
// input view) becomes first responder and goes down when none does, sliding over a quarter
// of a second at the bottom of the window. It shows the responder's input view in place of
// the keys when there is one, with the responder's input accessory view on top; the keys
// follow the responder's keyboard type (UIKeyboardLayout.h). When the device turns, a keyboard
// that is up follows the window to its new bottom edge and width. Every move
// is announced on the default notification center, as the platform does, with the frames
// (NSStringFromCGRect, window coordinates) and the duration in the user info.
//
// With a hardware keyboard (a real window on a desktop) the keys stay below the window's
// bottom edge: only an input view or an accessory view comes up, and the notifications carry
// the whole keyboard's frame, reaching below the window, as the platform reports it.

#include <memory>

#include "platform/graphics/CGGeometry.h"

class UIWindow;
class UIView;
class UIResponder;

inline constexpr const char* UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* UIKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

class UIKeyboard {
public:
    explicit UIKeyboard(UIWindow& window);
    ~UIKeyboard();
    UIKeyboard(const UIKeyboard&) = delete;
    UIKeyboard& operator=(const UIKeyboard&) = delete;

    static constexpr double animationDuration() { return 0.25; }

    // Whether a hardware keyboard is the keyboard, for every window. Off by default.
    static bool hardwareKeyboard();
    static void setHardwareKeyboard(bool connected);

    // Up, or on its way up.
    bool isVisible() const { return visible_; }
    // Where it is (or is going) when up: as tall as the device's keyboard (or the input view)
    // plus the accessory view, at the bottom of the window; with a hardware keyboard only the
    // accessory (or input view) lies above the bottom edge.
    CGRect frame() const;
    // The view on screen that holds the keys (or input view) and the accessory; nullptr when down.
    UIView* view() const;

    // The window's first responder changed.
    void firstResponderChanged(UIResponder* responder);
    // The window took another size (the device turned): a keyboard that is up moves to the
    // new bottom edge at the new width and height, announced as when it came up.
    void windowResized();

private:
    void show(UIResponder* responder);
    void hide();
    void relayoutWindow();

    UIWindow& window_;
    std::shared_ptr<UIView> host_;
    std::shared_ptr<UIView> accessory_;
    std::shared_ptr<UIView> input_;
    bool visible_ = false;
    double height_ = 0;
    double shownHeight_ = 0;  // the part above the window's bottom edge
    CGRect placed_;  // where it last went up to
    unsigned generation_ = 0;
    // Completions that outlive the window's keyboard find this gone and do nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
