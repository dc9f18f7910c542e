/*
 * Keeps a controller's stored orientation in step with the device, has the theme style it on load
 * and answers the status bar questions. Loading and appearing both start the observers,
 * disappearing stops them, and the observing_ flag keeps the two sides paired. A device
 * notification goes through deviceOrientationDidChange, which filters it, to the virtual
 * orientationChanged, which stores the new value. Theme and preferences come from the application
 * delegate.
 */
#include "foundation/OrietnationViewController.h"

#include "foundation/DeviceHelper.h"
#include "foundation/Preferences.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "foundation/UIColor+Palette.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"

namespace {

// Unknown, face up and face down say nothing about the layout.
bool turnsTheScreen(UIDeviceOrientation device) {
    return device != UIDeviceOrientation::Unknown && device != UIDeviceOrientation::FaceUp &&
           device != UIDeviceOrientation::FaceDown;
}

}  // namespace

void OrietnationViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    addObservers();
    // The first value comes from the status bar, so a device lying flat at load still gives a
    // usable orientation. It is assigned directly, without calling orientationChanged.
    orientation_ = std::int64_t(UIApplication::sharedApplication().statusBarOrientation());
    currentStyle_ = QuorAppDelegate::ApplicationDelegate()->currentStyle();
    if (auto style = currentStyle_.lock()) style->applyStyle(*this);
}

void OrietnationViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Does nothing right after viewDidLoad, which has already started them; it matters on later
    // appearances, after viewWillDisappear has stopped them.
    addObservers();
    // A turn missed while hidden (under another screen) is caught up before the view shows.
    if (DeviceHelper::getCurrentOrientation() != orientation_) orientationChanged();
}

void OrietnationViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    removeObservers();
}

void OrietnationViewController::addObservers() {
    if (observing_) return;
    observing_ = true;
    UIDevice::currentDevice().beginGeneratingDeviceOrientationNotifications();
    // The controller must already be owned by a shared_ptr here, so this cannot run from a
    // constructor.
    auto self = std::static_pointer_cast<OrietnationViewController>(shared_from_this());
    NSNotificationCenter::defaultCenter().addObserver<OrietnationViewController>(
        self, UIDeviceOrientationDidChangeNotification, nullptr,
        [](OrietnationViewController& controller, const NSNotification&) { controller.deviceOrientationDidChange(); });
}

void OrietnationViewController::removeObservers() {
    if (!observing_) return;
    observing_ = false;
    UIDevice::currentDevice().endGeneratingDeviceOrientationNotifications();
    NSNotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

void OrietnationViewController::deviceOrientationDidChange() {
    const UIDeviceOrientation device = UIDevice::currentDevice().orientation();
    // Repeated reports stop here: with orientation_ at 3, another 3 or a face-up report changes
    // nothing, while a 1 goes on to orientationChanged.
    if (turnsTheScreen(device) && std::int64_t(device) != orientation_) orientationChanged();
}

void OrietnationViewController::orientationChanged() {
    // A device lying flat (caught up on reappearing) leaves the screen as it was turned last.
    const UIDeviceOrientation device = UIDevice::currentDevice().orientation();
    orientation_ = turnsTheScreen(device) ? std::int64_t(device) : std::int64_t(DeviceHelper::getCurrentOrientation());
}

bool OrietnationViewController::prefersStatusBarHidden() const {
    if (DeviceHelper::isIPHONENOTCH()) return false;
    const auto delegate = QuorAppDelegate::ApplicationDelegate();
    // A fresh Preferences reads the same user defaults, so the answer does not depend on the
    // delegate having one yet.
    const PreferencesPtr preferences = delegate->currentPreferences() ? delegate->currentPreferences() : std::make_shared<Preferences>();
    return !preferences->statusbar();
}

UIStatusBarStyle OrietnationViewController::preferredStatusBarStyle() const {
    const auto delegate = QuorAppDelegate::ApplicationDelegate();
    if (const auto& style = delegate->currentStyle()) return style->statusBarStyle();
    // Before the theme exists: the same test on the bar colour it will take.
    return Theme::statusBarStyleOver(colorFromComponents(delegate->barColor()));
}
