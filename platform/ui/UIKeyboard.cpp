/*
 * Places the on-screen keys, or a responder's own input view, at the bottom of a window and
 * announces the moves. A change of first responder leads to show or hide; show fills one reused
 * host view and stops early when a visible keyboard would keep its frame. Otherwise a move posts
 * its "will" notification, animates the host and posts the "did" notification on completion. Each
 * such move takes a new generation number, so the completion of an overtaken one does nothing.
 */
#include "platform/ui/UIKeyboard.h"

#include <string>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIKeyboardLayout.h"
#include "platform/ui/UIWindow.h"

namespace {

// Holds the accessory on top and the keys (or the input view) below it.
class KeyboardHostView : public UIView {
public:
    using UIView::UIView;
    std::string className() const override { return "UIInputSetHostView"; }
    UIViewPtr accessory;
    UIViewPtr content;

    void layoutSubviews() override {
        CGRect b = bounds();
        double top = 0;
        if (accessory) {
            double h = accessory->frame().size.height;
            accessory->setFrame(CGRectMake(0, 0, b.size.width, h));
            top = h;
        }
        // A host 300 high with an accessory of 44 leaves 256 for the content; the maximum stops
        // the height going negative in a shorter host.
        if (content) content->setFrame(CGRectMake(0, top, b.size.width, std::max(0.0, b.size.height - top)));
    }
};

Dictionary userInfo(CGRect begin, CGRect end) {
    Dictionary info;
    // The rectangles travel as strings, so a listener has to parse them back.
    info.set(UIKeyboardFrameBeginUserInfoKey, NSStringFromCGRect(begin));
    info.set(UIKeyboardFrameEndUserInfoKey, NSStringFromCGRect(end));
    info.set(UIKeyboardAnimationDurationUserInfoKey, UIKeyboard::animationDuration());
    info.set(UIKeyboardAnimationCurveUserInfoKey, 7);
    return info;
}

void postKeyboardNotification(const char* name, const Dictionary& info) { NSNotificationCenter::defaultCenter().postNotificationName(name, info); }

bool hardwareKeyboardConnected = false;  // main thread only

}  // namespace

bool UIKeyboard::hardwareKeyboard() { return hardwareKeyboardConnected; }

// Moves nothing by itself; the next show reads the new value.
void UIKeyboard::setHardwareKeyboard(bool connected) { hardwareKeyboardConnected = connected; }

UIKeyboard::UIKeyboard(UIWindow& window) : window_(window) {}

UIKeyboard::~UIKeyboard() = default;

UIView* UIKeyboard::view() const { return visible_ ? host_.get() : nullptr; }

CGRect UIKeyboard::frame() const {
    CGRect w = window_.bounds();
    // The top follows the part on screen, the height is the full one. With height 260 and only a
    // 44 point accessory showing in a window 568 high, the frame starts at 524 and runs 216 past
    // the bottom edge.
    return CGRectMake(0, w.size.height - shownHeight_, w.size.width, height_);
}

// What sits in the window may place itself by the keyboard (an alert with a field).
void UIKeyboard::relayoutWindow() {
    for (const auto& view : window_.subviews())
        if (view != host_) view->setNeedsLayout();
}

// Going from one text field to another calls show again without a hide between, so the keyboard
// stays up.
void UIKeyboard::firstResponderChanged(UIResponder* responder) {
    if (responder && (responder->acceptsText() || responder->inputView())) show(responder);
    else if (visible_) hide();
}

void UIKeyboard::show(UIResponder* responder) {
    UIViewPtr accessory = responder->inputAccessoryView();
    UIViewPtr input = responder->inputView();
    const DeviceProfile& profile = UIDevice::currentDevice().profile();
    bool landscape = UIInterfaceOrientationIsLandscape(UIDevice::currentDevice().interfaceOrientation());
    double keys = input ? input->frame().size.height : landscape ? profile.keyboardHeightLandscape : profile.keyboardHeightPortrait;
    double accessoryHeight = accessory ? accessory->frame().size.height : 0;
    double height = keys + accessoryHeight;
    // The hardware keyboard's keys are not on the screen; an input view is.
    bool keysBelow = !input && hardwareKeyboard();
    double shown = keysBelow ? accessoryHeight : height;
    CGRect w = window_.bounds();
    CGRect below = CGRectMake(0, w.size.height, w.size.width, height);

    bool wasVisible = visible_;
    // A move starts from the last placement, or from just below the window if the keyboard was
    // hidden.
    CGRect before = wasVisible ? placed_ : below;
    auto host = std::static_pointer_cast<KeyboardHostView>(host_);
    if (!host) {
        host = std::make_shared<KeyboardHostView>(below);
        host_ = host;
    }
    // The content follows the responder: its accessory and input view, else the keys.
    if (host->accessory != accessory) {
        if (host->accessory) host->accessory->removeFromSuperview();
        host->accessory = accessory;
        if (accessory) host->addSubview(accessory);
    }
    UIViewPtr content = input;
    if (!content && !keysBelow) {
        // Keys already in place are kept and only given a new plan; the cast yields null when the
        // content was an input view or nothing.
        auto keys = std::dynamic_pointer_cast<UIKeyboardLayout>(host->content);
        if (!keys) keys = std::make_shared<UIKeyboardLayout>();
        // The keys follow the field: a number field on a phone gets its number pad.
        keys->setPlan(UIKeyboardLayout::planFor(UIKeyboardLayout::keyboardTypeOf(responder), profile.idiom));
        content = keys;
    }
    // With a hardware keyboard and no input view the new content is null, so the old content is
    // just taken out.
    if (host->content != content) {
        if (host->content) host->content->removeFromSuperview();
        host->content = content;
        if (content) host->addSubview(content);
    }
    host->setNeedsLayout();
    // hide removes the host once its animation ends, so it may need adding again; if still there,
    // it is raised above views added since.
    if (host->superview() != &window_) window_.addSubview(host);
    else window_.bringSubviewToFront(host.get());

    const CGRect after = CGRectMake(0, w.size.height - shown, w.size.width, height);
    // Only the content changed, so nothing is announced, and a move still under way keeps its
    // generation and can finish.
    if (wasVisible && after == placed_) return;
    visible_ = true;
    height_ = height;
    shownHeight_ = shown;
    // Stored before the notification goes out, so an observer that asks for view() or frame() gets
    // the new placement.
    placed_ = after;
    relayoutWindow();
    unsigned generation = ++generation_;
    postKeyboardNotification(UIKeyboardWillShowNotification, userInfo(before, after));
    // A fresh appearance starts below the window without animation, so only the slide up is seen;
    // a visible keyboard moves from where it is.
    if (!wasVisible) UIView::performWithoutAnimation([&] { host->setFrame(below); });
    UIView::animateWithDuration(animationDuration(), [&] { host->setFrame(after); },
                                [this, alive = std::weak_ptr<int>(alive_), generation, before, after](bool) {
                                    // The completion can outlive this object, so alive is tested
                                    // before any member is read. A different generation means a
                                    // later show or hide has taken over.
                                    if (alive.expired() || generation != generation_ || !visible_) return;
                                    postKeyboardNotification(UIKeyboardDidShowNotification, userInfo(before, after));
                                });
}

void UIKeyboard::windowResized() {
    if (!visible_) return;
    // Up: as wide as the window turned and as tall as the keys are in its new orientation.
    UIResponder* responder = window_.firstResponder();
    // show measures again with the new width and orientation, and starts from the old placement.
    // Without such a responder the keyboard stays as it is.
    if (responder && (responder->acceptsText() || responder->inputView())) show(responder);
}

void UIKeyboard::hide() {
    // Cleared first so that view() already gives null to whatever reacts to the layout or the
    // notification.
    visible_ = false;
    relayoutWindow();
    unsigned generation = ++generation_;
    // Still valid after visible_ is cleared, because frame() reads only the window and the stored
    // heights.
    CGRect before = frame();
    CGRect w = window_.bounds();
    CGRect after = CGRectMake(0, w.size.height, w.size.width, height_);
    postKeyboardNotification(UIKeyboardWillHideNotification, userInfo(before, after));
    UIViewPtr host = host_;
    UIView::animateWithDuration(animationDuration(), [&] { if (host) host->setFrame(after); },
                                [this, alive = std::weak_ptr<int>(alive_), generation, host, before, after](bool) {
                                    // A show during the slide down finds visible_ false, so it
                                    // always takes a new generation; this then leaves the host in
                                    // the window for it.
                                    if (alive.expired() || generation != generation_) return;
                                    if (host) host->removeFromSuperview();
                                    postKeyboardNotification(UIKeyboardDidHideNotification, userInfo(before, after));
                                });
}
