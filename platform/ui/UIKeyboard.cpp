#include "platform/ui/UIKeyboard.h"

#include <string>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIWindow.h"

namespace {

// The keys, drawn: a person sees where the keyboard is; typing comes through the window.
class KeyboardKeysView : public UIView {
public:
    using UIView::UIView;
    std::string className() const override { return "UIKeyboardLayout"; }

    void drawRect(CGRect) override {
        CGContext* c = UIGraphicsGetCurrentContext();
        if (!c) return;
        CGRect b = bounds();
        c->setFillColor({0.82, 0.84, 0.86, 1});
        c->fillRect(b);
        static const std::vector<std::string> rows = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        double rowHeight = (b.size.height - 10) / 4;
        double keyWidth = (b.size.width - 12) / 10;
        TextStyle style;
        style.font = {"DejaVu Sans", false, std::min(22.0, rowHeight * 0.45)};
        style.alignment = TextAlignment::Center;
        auto key = [&](CGRect r, const std::string& label, bool dark) {
            c->setFillColor(dark ? CGColor{0.67, 0.70, 0.74, 1} : CGColor{1, 1, 1, 1});
            c->beginPath();
            c->addRoundedRect(CGRectInset(r, 3, 4), 5);
            c->fillPath();
            double h = TextLayout::lineHeight(style.font);
            TextLayout::draw(*c, label, CGRectMake(r.origin.x, r.origin.y + (r.size.height - h) / 2, r.size.width, h), style);
        };
        for (std::size_t row = 0; row < rows.size(); ++row) {
            double width = keyWidth * double(rows[row].size());
            double x = 6 + (b.size.width - 12 - width) / 2;
            for (char letter : rows[row])
                key(CGRectMake(x, 5 + rowHeight * double(row), keyWidth, rowHeight), std::string(1, letter), false), x += keyWidth;
        }
        double y = 5 + rowHeight * 3;
        key(CGRectMake(6, y, keyWidth * 2, rowHeight), "123", true);
        key(CGRectMake(6 + keyWidth * 2, y, keyWidth * 6, rowHeight), "space", false);
        key(CGRectMake(6 + keyWidth * 8, y, keyWidth * 2, rowHeight), "return", true);
    }
};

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
        if (content) content->setFrame(CGRectMake(0, top, b.size.width, std::max(0.0, b.size.height - top)));
    }
};

Dictionary userInfo(CGRect begin, CGRect end) {
    Dictionary info;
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

void UIKeyboard::setHardwareKeyboard(bool connected) { hardwareKeyboardConnected = connected; }

UIKeyboard::UIKeyboard(UIWindow& window) : window_(window) {}

UIKeyboard::~UIKeyboard() = default;

UIView* UIKeyboard::view() const { return visible_ ? host_.get() : nullptr; }

CGRect UIKeyboard::frame() const {
    CGRect w = window_.bounds();
    return CGRectMake(0, w.size.height - shownHeight_, w.size.width, height_);
}

// What sits in the window may place itself by the keyboard (an alert with a field).
void UIKeyboard::relayoutWindow() {
    for (const auto& view : window_.subviews())
        if (view != host_) view->setNeedsLayout();
}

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
    CGRect before = wasVisible ? frame() : below;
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
    if (!content && !keysBelow)
        content = host->content && dynamic_cast<KeyboardKeysView*>(host->content.get()) ? host->content
                                                                                        : std::make_shared<KeyboardKeysView>();
    if (host->content != content) {
        if (host->content) host->content->removeFromSuperview();
        host->content = content;
        if (content) host->addSubview(content);
    }
    host->setNeedsLayout();
    if (host->superview() != &window_) window_.addSubview(host);
    else window_.bringSubviewToFront(host.get());

    if (wasVisible && height == height_ && shown == shownHeight_) return;
    visible_ = true;
    height_ = height;
    shownHeight_ = shown;
    relayoutWindow();
    unsigned generation = ++generation_;
    CGRect after = frame();
    postKeyboardNotification(UIKeyboardWillShowNotification, userInfo(before, after));
    if (!wasVisible) UIView::performWithoutAnimation([&] { host->setFrame(below); });
    UIView::animateWithDuration(animationDuration(), [&] { host->setFrame(after); },
                                [this, alive = std::weak_ptr<int>(alive_), generation, before, after](bool) {
                                    if (alive.expired() || generation != generation_ || !visible_) return;
                                    postKeyboardNotification(UIKeyboardDidShowNotification, userInfo(before, after));
                                });
}

void UIKeyboard::hide() {
    visible_ = false;
    relayoutWindow();
    unsigned generation = ++generation_;
    CGRect before = frame();
    CGRect w = window_.bounds();
    CGRect after = CGRectMake(0, w.size.height, w.size.width, height_);
    postKeyboardNotification(UIKeyboardWillHideNotification, userInfo(before, after));
    UIViewPtr host = host_;
    UIView::animateWithDuration(animationDuration(), [&] { if (host) host->setFrame(after); },
                                [this, alive = std::weak_ptr<int>(alive_), generation, host, before, after](bool) {
                                    if (alive.expired() || generation != generation_) return;
                                    if (host) host->removeFromSuperview();
                                    postKeyboardNotification(UIKeyboardDidHideNotification, userInfo(before, after));
                                });
}
