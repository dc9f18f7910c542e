/*
 * Holds the application-wide state: the delegate, the window list with its key window, the status
 * bar settings, the ignore counter and the record of opened URLs. URL requests are filtered by
 * scheme, may go to the desktop's opener, and are then recorded. Life-cycle triggers call the
 * delegate and then post a notification. Windows enter and leave through private methods open to
 * UIWindow, which keep the key window in step with the list.
 */
#include "platform/ui/UIApplication.h"

#include <algorithm>

#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

namespace {

const std::set<std::string> kDefaultSchemes = {"http", "https", "mailto", "tel", "itms-apps", "itms-apps"};
// What the desktop's opener is given: the web and mail; the store and the phone have no
// program on a desktop.
const std::set<std::string> kDesktopSchemes = {"http", "https", "mailto"};

// The scheme in lower case; empty without one.
std::string schemeOf(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return scheme;
}

}  // namespace

UIApplication& UIApplication::sharedApplication() {
    // Never deleted, so code running during static destruction can still use it.
    static UIApplication* application = new UIApplication;  // lives for the process
    return *application;
}

UIApplication::UIApplication() : openableSchemes_(kDefaultSchemes) {}

void UIApplication::beginIgnoringInteractionEvents() { ++ignoring_; }

void UIApplication::endIgnoringInteractionEvents() {
    // Without the check, a stray end would take the counter to -1 and the next begin would only
    // bring it back to 0, leaving touches on.
    if (ignoring_ > 0) --ignoring_;
}

void UIApplication::setStatusBarHidden(bool hidden, bool) {
    statusBarHidden_ = hidden;
    UIView::noteDisplayChange();
}

void UIApplication::setStatusBarStyle(UIStatusBarStyle style, bool) {
    statusBarStyle_ = style;
    UIView::noteDisplayChange();
}

UIInterfaceOrientation UIApplication::statusBarOrientation() const {
    return UIDevice::currentDevice().interfaceOrientation();
}

double UIApplication::statusBarHeight() const {
    if (statusBarHidden_) return 0;
    const UIDevice& device = UIDevice::currentDevice();
    bool landscape = UIInterfaceOrientationIsLandscape(device.interfaceOrientation());
    if (device.userInterfaceIdiom() == UIUserInterfaceIdiom::Phone && landscape) return 0;
    const DeviceProfile& p = device.profile();
    // 20 is the floor: a top inset of 44 gives 44, an inset of 0 gives 20. Only a device that is
    // not a phone gets here in landscape.
    return std::max(20.0, landscape ? p.landscapeSafeArea.top : p.portraitSafeArea.top);
}

void UIApplication::setNetworkActivityIndicatorVisible(bool visible) {
    networkActivity_ = visible;
    UIView::noteDisplayChange();
}

bool UIApplication::canOpenURL(const std::string& url) const {
    const std::string scheme = schemeOf(url);
    return !scheme.empty() && openableSchemes_.count(scheme) > 0;
}

bool UIApplication::openURL(const std::string& url) {
    if (!canOpenURL(url)) return false;
    // The opener runs before the URL is recorded, so a failed start leaves openedURLs_ unchanged.
    // A "tel" address passes canOpenURL by default but skips the opener and is only recorded.
    if (!desktopOpener_.empty() && kDesktopSchemes.contains(schemeOf(url))) {
        std::string why;
        if (!DesktopOpener::open(desktopOpener_, url, &why)) {
            logLine("Stelvane: cannot open URL " + url + ": " + why);
            return false;
        }
    }
    openedURLs_.push_back(url);
    logLine("Stelvane: open URL " + url);
    return true;
}

// The delegate hears first, then the notification's observers; the other triggers keep the same
// order. Without a delegate the notification is still posted.
void UIApplication::triggerWillResignActive() {
    if (delegate_) delegate_->applicationWillResignActive(*this);
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationWillResignActiveNotification);
}

void UIApplication::triggerDidEnterBackground() {
    if (delegate_) delegate_->applicationDidEnterBackground(*this);
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidEnterBackgroundNotification);
}

void UIApplication::triggerWillEnterForeground() {
    if (delegate_) delegate_->applicationWillEnterForeground(*this);
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationWillEnterForegroundNotification);
}

void UIApplication::triggerDidBecomeActive() {
    if (delegate_) delegate_->applicationDidBecomeActive(*this);
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidBecomeActiveNotification);
}

void UIApplication::triggerWillTerminate() {
    if (delegate_) delegate_->applicationWillTerminate(*this);
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationWillTerminateNotification);
}

// Also drops the delegate, the custom schemes and the desktop opener, so these have to be set
// after a reset, not before.
void UIApplication::reset() {
    windows_.clear();
    keyWindow_.reset();
    delegate_.reset();
    ignoring_ = 0;
    statusBarHidden_ = false;
    statusBarStyle_ = UIStatusBarStyle::Default;
    networkActivity_ = false;
    openedURLs_.clear();
    openableSchemes_ = kDefaultSchemes;
    desktopOpener_.clear();
}

void UIApplication::addWindow(const UIWindowPtr& window) {
    // A window already listed keeps its place, so the order is that of first adding, not of last
    // becoming key.
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
}

void UIApplication::makeKey(const UIWindowPtr& window) {
    // keyWindow_ is only a weak pointer; the list is what keeps the window alive, so the window
    // has to be in it.
    addWindow(window);
    keyWindow_ = window;
}

void UIApplication::removeWindow(const UIWindow* window) {
    // This may release the last owner of the window, so from here on the pointer is only compared,
    // never followed.
    std::erase_if(windows_, [window](const UIWindowPtr& w) { return w.get() == window; });
    // The key window went away: the newest one left takes over, as alerts need a key window.
    UIWindow* key = keyWindow_.lock().get();
    // A null key means that none was set or that it has been destroyed. With A, B and C listed and
    // C key, removing C makes B key, while removing A leaves C key. When the list is empty there
    // is no successor, and a key equal to the removed window is cleared.
    if ((!key || key == window) && !windows_.empty()) keyWindow_ = windows_.back();
    else if (key == window) keyWindow_.reset();
}
