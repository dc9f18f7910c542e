/*
 * Counts launches, returns to the foreground and significant events in the user defaults and, once
 * the thresholds are met, asks the user to rate the application. A report copies the settings on
 * the main queue, counts and checks the conditions and the network on a serial background queue,
 * and goes back to the main queue to show the alert. The button pressed decides what is stored,
 * declined, rated or remind later, and later checks consult it. Rating opens the App Store or
 * presents a store sheet, whose closing restores the status bar.
 */
#include "foundation/RatingPrompt.h"

#include <cstdlib>
#include <string_view>

#include "foundation/LocalizedStrings.h"
#include "foundation/QuorAppDelegate.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/PendingWork.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/net/NSURLConnection.h"
#include "platform/net/SCNetworkReachability.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIWindow.h"

namespace {

constexpr double secondsPerDay = 86400;
constexpr const char* stringsTable = "RatingPromptLocalizable";
// Tested on its own in connectedToNetwork: a transient connection counts as connected even when it
// still has to be established.
constexpr SCNetworkReachabilityFlags transientConnectionFlag = 1u << 0;
constexpr double probeTimeout = 20;

// The class-level settings together with the state of an open store sheet. Both waiting times are
// in days; statusBarStyle holds the style to go back to when the sheet closes, and modalOpen tells
// closeModal whether there is one.
struct PromptSettings {
    Value appId;
    double daysUntilPrompt = 30;
    std::int64_t usesUntilPrompt = 20;
    // Counts start at 0, so -1 switches this threshold off: 0 < -1 is false and the event test
    // lets the prompt through.
    std::int64_t significantEventsUntilPrompt = -1;
    double timeBeforeReminding = 1;
    bool debug = false;
    std::weak_ptr<RatingPromptDelegate> delegate;
    bool usesAnimation = true;
    std::int64_t statusBarStyle = 0;
    bool modalOpen = false;
    bool alwaysUseMainBundle = false;
};

// Main queue only, as is everything the prompt keeps.
PromptSettings& promptSettings() {
    static PromptSettings values;
    return values;
}

// Answers a copy, so no caller holds a reference into the shared settings.
template <class T>
T readSetting(T PromptSettings::*field) {
    return promptSettings().*field;
}

// Field and value must deduce the same T, so an int passed for a double field does not compile.
// The setters' parameter types therefore match the fields exactly.
template <class T>
void writeSetting(T PromptSettings::*field, T value) {
    promptSettings().*field = std::move(value);
}

// Main queue.
void debugLog(const std::string& line) {
    if (readSetting(&PromptSettings::debug)) logLine(line);
}

// Any thread.
void debugLog(const RatingPromptSettings& settings, const std::string& line) {
    // The flag comes from the copy handed along, so the counting queue can log without touching
    // promptSettings.
    if (settings.debug) logLine(line);
}

double now() { return Clock::now().secondsSince1970; }

std::string bundleVersion() {
    const Value version = NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleVersion");
    // A text is taken as it is, a missing version becomes empty and anything else its description.
    // incrementCount compares the results for equality only, so going back to a lower version also
    // counts as a new one.
    return version.isString() ? version.asString() : version.isNil() ? std::string() : version.description();
}

std::string applicationName() {
    const Value name = NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleDisplayName");
    return name.isString() ? name.asString() : std::string();
}

std::string appIdText() {
    const Value id = readSetting(&PromptSettings::appId);
    if (id.isString()) return id.asString();
    return id.isNil() ? std::string() : id.description();
}

// Counts one more use or significant event for the tracked version; a new version starts
// afresh with this count at 1, the other at 0, and the first-use date set only by a use.
// Reports are counted one after the other (on the counting queue or the main queue), so no
// count read here is lost to another's write.
void incrementCount(const char* key, const char* label, const RatingPromptSettings& settings) {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    const std::string version = bundleVersion();
    std::string tracking = defaults.stringForKey(kRatingPromptCurrentVersion).value_or("");
    // The very first report adopts the running version and so takes the branch for a known version
    // below: the count becomes 0 + 1 = 1 and the first-use date is set.
    if (defaults.objectForKey(kRatingPromptCurrentVersion).isNil()) {
        tracking = version;
        defaults.setObject(Value(version), kRatingPromptCurrentVersion);
    }
    debugLog(settings, "RATINGPROMPT Tracking version: " + tracking);
    const bool isUse = std::string_view(key) == kRatingPromptUseCount;
    if (tracking == version) {
        // A date of 0 means not set yet. Besides the first report, this covers a new version first
        // seen through an event: the next report of either kind fills the date in.
        if (defaults.doubleForKey(kRatingPromptFirstUseDate) == 0) defaults.setDouble(now(), kRatingPromptFirstUseDate);
        const std::int64_t count = defaults.integerForKey(key) + 1;
        defaults.setInteger(count, key);
        debugLog(settings, std::string("RATINGPROMPT ") + label + ": " + std::to_string(count));
    } else {
        // The answers given for the old version are cleared as well, so the new one may ask again.
        // If a use brings the new version, uses become 1 and events 0; if an event does, they
        // become 0 and 1 and the date stays 0.
        defaults.setObject(Value(version), kRatingPromptCurrentVersion);
        defaults.setDouble(isUse ? now() : 0, kRatingPromptFirstUseDate);
        defaults.setInteger(isUse ? 1 : 0, kRatingPromptUseCount);
        defaults.setInteger(isUse ? 0 : 1, kRatingPromptSignificantEventCount);
        defaults.setBool(false, kRatingPromptRatedCurrentVersion);
        defaults.setBool(false, kRatingPromptDeclinedToRate);
        defaults.setDouble(0, kRatingPromptReminderRequestDate);
    }
    defaults.synchronize();
}

}  // namespace

// ----- Class-level settings -----

void RatingPrompt::setAppId(Value appId) { writeSetting(&PromptSettings::appId, std::move(appId)); }
Value RatingPrompt::appId() { return readSetting(&PromptSettings::appId); }
void RatingPrompt::setDaysUntilPrompt(double days) { writeSetting(&PromptSettings::daysUntilPrompt, days); }
double RatingPrompt::daysUntilPrompt() { return readSetting(&PromptSettings::daysUntilPrompt); }
void RatingPrompt::setUsesUntilPrompt(std::int64_t uses) { writeSetting(&PromptSettings::usesUntilPrompt, uses); }
std::int64_t RatingPrompt::usesUntilPrompt() { return readSetting(&PromptSettings::usesUntilPrompt); }
void RatingPrompt::setSignificantEventsUntilPrompt(std::int64_t events) {
    writeSetting(&PromptSettings::significantEventsUntilPrompt, events);
}
std::int64_t RatingPrompt::significantEventsUntilPrompt() { return readSetting(&PromptSettings::significantEventsUntilPrompt); }
void RatingPrompt::setTimeBeforeReminding(double days) { writeSetting(&PromptSettings::timeBeforeReminding, days); }
double RatingPrompt::timeBeforeReminding() { return readSetting(&PromptSettings::timeBeforeReminding); }
void RatingPrompt::setDebug(bool debug) { writeSetting(&PromptSettings::debug, debug); }
bool RatingPrompt::debug() { return readSetting(&PromptSettings::debug); }
void RatingPrompt::setUsesAnimation(bool animation) { writeSetting(&PromptSettings::usesAnimation, animation); }
bool RatingPrompt::usesAnimation() { return readSetting(&PromptSettings::usesAnimation); }
void RatingPrompt::setStatusBarStyle(std::int64_t style) { writeSetting(&PromptSettings::statusBarStyle, style); }
void RatingPrompt::setModalOpen(bool open) { writeSetting(&PromptSettings::modalOpen, open); }
bool RatingPrompt::modalOpen() { return readSetting(&PromptSettings::modalOpen); }
void RatingPrompt::setAlwaysUseMainBundle(bool alwaysUseMainBundle) {
    writeSetting(&PromptSettings::alwaysUseMainBundle, alwaysUseMainBundle);
}

RatingPromptSettings RatingPrompt::currentSettings() {
    const PromptSettings& now = promptSettings();
    // A report works on this copy, so a setter called afterwards does not affect one already under
    // way. The initializer is positional: its order must follow the fields of
    // RatingPromptSettings.
    return {now.daysUntilPrompt, now.usesUntilPrompt, now.significantEventsUntilPrompt, now.timeBeforeReminding, now.debug};
}

void RatingPrompt::setDelegate(std::weak_ptr<RatingPromptDelegate> delegate) {
    // Kept in two places: the setting feeds the constructor, and the assignment below reaches an
    // instance that already exists.
    writeSetting(&PromptSettings::delegate, delegate);
    sharedInstance()->delegate_ = std::move(delegate);
}

std::weak_ptr<RatingPromptDelegate> RatingPrompt::delegate() const {
    return delegate_;
}

// An empty title also counts as set, because alertTitle tests for presence and not for length. The
// other custom texts work the same way.
void RatingPrompt::setCustomAlertTitle(std::string title) {
    sharedInstance()->alertTitle_ = std::move(title);
}
void RatingPrompt::setCustomAlertMessage(std::string message) {
    sharedInstance()->alertMessage_ = std::move(message);
}
void RatingPrompt::setCustomAlertCancelButtonTitle(std::string title) {
    sharedInstance()->alertCancelTitle_ = std::move(title);
}
void RatingPrompt::setCustomAlertRateButtonTitle(std::string title) {
    sharedInstance()->alertRateTitle_ = std::move(title);
}
void RatingPrompt::setCustomAlertRateLaterButtonTitle(std::string title) {
    sharedInstance()->alertRateLaterTitle_ = std::move(title);
}
void RatingPrompt::setOpenInAppStore(bool openInAppStore) { sharedInstance()->openInAppStore_ = openInAppStore; }

// ----- The instance -----

RatingPrompt::RatingPrompt() {
    // Compared as a number because text would order versions wrongly: "10.3" gives 10.3 and
    // passes, although "10" sorts before "7". strtod stops at a second dot, so "7.1.2" gives 7.1.
    // From 7 on, rating leaves for the App Store instead of presenting the sheet.
    openInAppStore_ = std::strtod(UIDevice::currentDevice().systemVersion().c_str(), nullptr) >= 7;
    delegate_ = readSetting(&PromptSettings::delegate);
}

RatingPromptPtr RatingPrompt::sharedInstance() {
    // The initializer runs once, on first use. The observer's block reaches sharedInstance again
    // through appWillResignActive, which works only after this initializer has finished; nothing
    // inside it may call sharedInstance.
    static const RatingPromptPtr instance = [] {
        RatingPromptPtr made(new RatingPrompt());
        // An alert still up when the application leaves the screen is taken away unanswered.
        NSNotificationCenter::defaultCenter().addObserverForName(
            UIApplicationWillResignActiveNotification, nullptr, [](const NSNotification&) { appWillResignActive(); });
        return made;
    }();
    return instance;
}

template <class Call>
void RatingPrompt::tellDelegate(Call call) {
    // The locked pointer keeps the listener alive until the call returns; a delegate that is gone
    // or was not set is skipped.
    if (auto listener = delegate().lock()) call(*listener);
}

// ----- Texts -----

std::string RatingPrompt::defaultText(const std::string& key) {
    // The English text is itself the key into the table, and the application's name fills its %@.
    // Rewording a default therefore means changing the key in the translations too.
    return LocalizedStrings::fillFormat(LocalizedStrings::localizedStringFromTable(key, stringsTable, bundle()),
                                        {Value(applicationName())});
}

std::string RatingPrompt::alertTitle() const {
    if (alertTitle_) return *alertTitle_;
    return defaultText("Rate %@");
}

std::string RatingPrompt::alertMessage() const {
    if (alertMessage_) return *alertMessage_;
    return defaultText(
        "If you enjoy using %@, would you mind taking a moment to rate it? It won't take more than a minute. Thanks for "
        "your support!");
}

std::string RatingPrompt::alertCancelTitle() const {
    if (alertCancelTitle_) return *alertCancelTitle_;
    return defaultText("No, Thanks");
}

std::string RatingPrompt::alertRateTitle() const {
    if (alertRateTitle_) return *alertRateTitle_;
    return defaultText("Rate %@");
}

std::string RatingPrompt::alertRateLaterTitle() const {
    if (alertRateLaterTitle_) return *alertRateLaterTitle_;
    return defaultText("Remind me later");
}

std::string RatingPrompt::bundle() {
    const NSBundle& main = NSBundle::mainBundle();
    if (readSetting(&PromptSettings::alwaysUseMainBundle)) return main.resourcePath();
    // A separate RatingPrompt bundle wins when the application contains one; otherwise the texts
    // are looked up in the main bundle's resources.
    if (auto path = main.pathForResource("RatingPrompt", "bundle")) return *path;
    return main.resourcePath();
}

// ----- Reporting -----

const DispatchQueuePtr& RatingPrompt::countingQueue() {
    // Serial, so one report finishes its read, add and write before the next begins; two at once
    // could both read 4 and both store 5.
    static const DispatchQueuePtr queue =
        DispatchQueue::serial("RatingPrompt", DispatchQueue::global(DispatchQueue::Priority::Low));
    return queue;
}

void RatingPrompt::appLaunched(bool canPromptForRating) {
    // The captures are evaluated here, on the caller's queue: the instance is fetched and the
    // settings are copied before the work moves to the counting queue, where promptSettings must
    // not be read.
    countingQueue()->async([instance = sharedInstance(), canPromptForRating, settings = currentSettings()] {
        instance->incrementAndRate(canPromptForRating, settings);
    });
}

void RatingPrompt::appEnteredForeground(bool canPromptForRating) {
    countingQueue()->async([instance = sharedInstance(), canPromptForRating, settings = currentSettings()] {
        instance->incrementAndRate(canPromptForRating, settings);
    });
}

void RatingPrompt::userDidSignificantEvent(bool canPromptForRating) {
    countingQueue()->async([instance = sharedInstance(), canPromptForRating, settings = currentSettings()] {
        instance->incrementSignificantEventAndRate(canPromptForRating, settings);
    });
}

// ----- Counting -----

void RatingPrompt::incrementUseCount(const RatingPromptSettings& settings) {
    incrementCount(kRatingPromptUseCount, "Use count", settings);
}

void RatingPrompt::incrementSignificantEventCount(const RatingPromptSettings& settings) {
    incrementCount(kRatingPromptSignificantEventCount, "Significant event count", settings);
}

void RatingPrompt::incrementAndRate(bool canPromptForRating, const RatingPromptSettings& settings) {
    // Counting comes first and without a condition, so the use that reaches the threshold can
    // prompt at once, and uses reported with canPromptForRating false still count.
    incrementUseCount(settings);
    // The network test stands last because it sends a request, which a failing test before it
    // spares.
    if (canPromptForRating && ratingConditionsHaveBeenMet(settings) && connectedToNetwork()) {
        // The alert and the settings its texts depend on belong to the main queue. The captured
        // pointer keeps the prompt alive until the block has run.
        DispatchQueue::main()->async([self = shared_from_this()] { self->showRatingAlert(true); });
    }
}

void RatingPrompt::incrementSignificantEventAndRate(bool canPromptForRating, const RatingPromptSettings& settings) {
    incrementSignificantEventCount(settings);
    if (canPromptForRating && ratingConditionsHaveBeenMet(settings) && connectedToNetwork()) {
        DispatchQueue::main()->async([self = shared_from_this()] { self->showRatingAlert(true); });
    }
}

// ----- Queries -----

bool RatingPrompt::ratingConditionsHaveBeenMet(const RatingPromptSettings& settings) const {
    // Debugging skips the conditions below, an earlier refusal included.
    if (settings.debug) return true;
    const auto& defaults = NSUserDefaults::standardUserDefaults();
    const double current = now();
    // With the default of 30 days, 30 * 86400 = 2592000 seconds must have passed since the first
    // use.
    if (current - defaults.doubleForKey(kRatingPromptFirstUseDate) < settings.daysUntilPrompt * secondsPerDay) return false;
    // Only a smaller count is refused, so with the default of 20 the twentieth use already passes.
    if (defaults.integerForKey(kRatingPromptUseCount) < settings.usesUntilPrompt) return false;
    if (defaults.integerForKey(kRatingPromptSignificantEventCount) < settings.significantEventsUntilPrompt) return false;
    if (userHasDeclinedToRate()) return false;
    if (userHasRatedCurrentVersion()) return false;
    // Without a reminder request the date reads as 0, the elapsed time is decades long and the
    // test passes. After a request, the default of 1 day holds the prompt back for 86400 seconds.
    if (current - defaults.doubleForKey(kRatingPromptReminderRequestDate) < settings.timeBeforeReminding * secondsPerDay)
        return false;
    return true;
}

bool RatingPrompt::userHasDeclinedToRate() const {
    return NSUserDefaults::standardUserDefaults().boolForKey(kRatingPromptDeclinedToRate);
}

bool RatingPrompt::userHasRatedCurrentVersion() const {
    return NSUserDefaults::standardUserDefaults().boolForKey(kRatingPromptRatedCurrentVersion);
}

bool RatingPrompt::connectedToNetwork() const {
    // The all-zero address asks about the general route to the network and not about one
    // particular host.
    const auto reachability = SCNetworkReachability::createWithName("0.0.0.0");
    if (!reachability) {
        logLine("Error. Could not recover network reachability flags");
        return false;
    }
    const SCNetworkReachabilityFlags flags = reachability->flags();
    // The probe's answer is not waited for, nor looked at.
    const auto address = NSURL::URLWithString(probeAddress());
    if (!address) return false;
    {
        PendingWork::Scope notWaitedFor(false);
        NSURLConnection::sendAsynchronousRequest(NSURLRequest(*address, probeTimeout),
                                                 DispatchQueue::global(DispatchQueue::Priority::Low),
                                                 [](const NSURLResponsePtr&, const Bytes&, const std::optional<NSError>&) {});
    }
    // Reachable alone gives yes. Reachable with a connection still required gives no, unless the
    // transient flag is set, which gives yes by itself.
    const bool reachable = flags & kSCNetworkReachabilityFlagsReachable;
    const bool needsConnection = flags & kSCNetworkReachabilityFlagsConnectionRequired;
    return (reachable && !needsConnection) || (flags & transientConnectionFlag);
}

std::string RatingPrompt::probeAddress() { return std::string("http://") + QuorAppDelegate::siteHost + "/"; }

// ----- Showing -----

void RatingPrompt::tryToShowPrompt() { sharedInstance()->showPromptWithChecks(true, true); }

void RatingPrompt::forceShowPrompt(bool displayRateLaterButton) {
    sharedInstance()->showPromptWithChecks(false, displayRateLaterButton);
}

void RatingPrompt::showPromptWithChecks(bool withChecks, bool displayRateLaterButton) {
    // The checks cover the network and earlier answers, not days, uses or events. Without them
    // even a user who has declined is asked.
    if (withChecks && (!connectedToNetwork() || userHasDeclinedToRate() || userHasRatedCurrentVersion())) return;
    showRatingAlert(displayRateLaterButton);
}

void RatingPrompt::showRatingAlert(bool displayRateLaterButton) {
    // A launch and a return to the foreground close together would stack two prompts.
    if (ratingAlert_) {
        // ratingAlert_ goes on pointing at an alert that has been answered, so only one still
        // among the pending alerts blocks; any other is replaced below.
        for (const auto& pending : UIAlertView::pendingAlerts())
            if (pending == ratingAlert_) return;
    }
    // The order fixes the button numbers that alertViewDidDismissWithButtonIndex relies on: cancel
    // is 0, rate is 1 and, when offered, later is 2.
    std::vector<std::string> others{alertRateTitle()};
    if (displayRateLaterButton) others.push_back(alertRateLaterTitle());
    ratingAlert_ = UIAlertView::initWithTitle(alertTitle(), alertMessage(), weak_from_this(), alertCancelTitle(), others);
    ratingAlert_->show();
    tellDelegate([this](RatingPromptDelegate& listener) { listener.ratingPromptDidDisplayAlert(*this); });
}

void RatingPrompt::alertViewDidDismissWithButtonIndex(UIAlertView& alertView, std::int64_t buttonIndex) {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    switch (buttonIndex) {
    case 0:
        // Holds until incrementCount meets a new version and clears it.
        defaults.setBool(true, kRatingPromptDeclinedToRate);
        defaults.synchronize();
        tellDelegate([this](RatingPromptDelegate& listener) { listener.ratingPromptDidDeclineToRate(*this); });
        break;
    case 1:
        // Stores and synchronizes the rated flag itself, so the delegate already finds it set when
        // it is told.
        rateApp();
        tellDelegate([this](RatingPromptDelegate& listener) { listener.ratingPromptDidOptToRate(*this); });
        break;
    case 2:
        // ratingConditionsHaveBeenMet measures timeBeforeReminding from this moment; the counts
        // stay as they are.
        defaults.setDouble(now(), kRatingPromptReminderRequestDate);
        defaults.synchronize();
        tellDelegate([this](RatingPromptDelegate& listener) { listener.ratingPromptDidOptToRemindLater(*this); });
        break;
    // The -1 from hideRatingAlert ends here: nothing is stored, so a later report may ask again.
    default:
        break;
    }
}

std::string RatingPrompt::reviewURL() {
    return "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=" + appIdText() +
           "&onlyLatestVersion=true&pageNumber=0&sortOrdering=1&type=Purple+Software";
}

void RatingPrompt::rateApp() {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    // Set before the store opens and whether or not a review gets written, so choosing to rate is
    // what ends the asking for this version.
    defaults.setBool(true, kRatingPromptRatedCurrentVersion);
    defaults.synchronize();
    auto instance = sharedInstance();
    UIViewControllerPtr root = getRootViewController();
    // The sheet needs a controller to present it, so without one the App Store is opened whatever
    // the setting says.
    if (instance->openInAppStore() || !root) {
        UIApplication::sharedApplication().openURL(reviewURL());
        return;
    }
    auto store = std::make_shared<SKStoreProductViewController>();
    // The identifier goes in as a number: a text "123" is parsed to 123, and a text that does not
    // begin with a number gives 0.
    store->loadProductWithParameters(
        Dictionary{{SKStoreProductParameterITunesItemIdentifier, Value(std::int64_t(std::atoll(appIdText().c_str())))}});
    store->setDelegate(instance);
    const bool animated = usesAnimation();
    instance->tellDelegate([&](RatingPromptDelegate& listener) { listener.ratingPromptWillPresentModalView(*instance, animated); });
    // The completion block can run after this method has returned, hence the captured copy of
    // animated. It saves the current style before setting the light one; in the other order
    // closeModal would restore the light style.
    root->presentViewController(store, animated, [animated] {
        UIApplication& application = UIApplication::sharedApplication();
        setModalOpen(true);
        setStatusBarStyle(std::int64_t(application.statusBarStyle()));
        application.setStatusBarStyle(UIStatusBarStyle::LightContent, animated);
    });
}

void RatingPrompt::productViewControllerDidFinish(SKStoreProductViewController&) { closeModal(); }

void RatingPrompt::closeModal() {
    // A second call returns here, so the style is not restored again from the 0 written at the
    // end.
    if (!modalOpen()) return;
    const bool animated = usesAnimation();
    UIApplication::sharedApplication().setStatusBarStyle(UIStatusBarStyle(readSetting(&PromptSettings::statusBarStyle)), animated);
    setModalOpen(false);
    UIWindow* key = UIApplication::sharedApplication().keyWindow();
    auto top = key ? topMostViewController(key->rootViewController()) : nullptr;
    if (top) {
        auto instance = sharedInstance();
        // The delegate is told only once the dismissal has completed; the captured pointer and
        // flag are copies because closeModal has returned by then.
        top->dismissViewControllerAnimated(animated, [instance, animated] {
            instance->tellDelegate(
                [&](RatingPromptDelegate& listener) { listener.ratingPromptDidDismissModalView(*instance, animated); });
        });
    }
    setStatusBarStyle(0);
}

void RatingPrompt::hideRatingAlert() {
    if (!ratingAlert_ || !ratingAlert_->isVisible()) return;
    debugLog("RATINGPROMPT Hiding Alert");
    ratingAlert_->dismissWithClickedButtonIndex(-1, false);
}

void RatingPrompt::appWillResignActive() {
    debugLog("RATINGPROMPT appWillResignActive");
    sharedInstance()->hideRatingAlert();
}

UIViewControllerPtr RatingPrompt::getRootViewController() {
    UIApplication& application = UIApplication::sharedApplication();
    UIWindow* window = application.keyWindow();
    // With no key window the first window serves. With no window at all the answer is nullptr, and
    // rateApp turns to the App Store.
    if (!window) {
        if (application.windows().empty()) return nullptr;
        window = application.windows().front().get();
    }
    for (const auto& subview : window->subviews()) {
        // In UIKit the next responder of a controller's own view is that controller, so a subview
        // of the window leads back to it. The first subview that does decides.
        if (auto* controller = dynamic_cast<UIViewController*>(subview->nextResponder()))
            return topMostViewController(controller->self());
    }
    return nullptr;
}

// Follows the chain of presentations to its end: if A presents B and B presents C, the answer for
// A is C. A null controller comes back as null.
UIViewControllerPtr RatingPrompt::topMostViewController(UIViewControllerPtr controller) {
    while (controller && controller->presentedViewController()) controller = controller->presentedViewController();
    return controller;
}
