// The rating prompt over days and uses, its three answers, the network check and the way an
// alert is taken away when the application leaves the screen.

#include <filesystem>
#include <fstream>
#include <mutex>

#include "foundation/RatingPrompt.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/net/NSURLProtocol.h"
#include "platform/net/SCNetworkReachability.h"
#include "platform/services/SKStoreProductViewController.h"
#include "platform/ui/UIApplication.h"
#include "tests/foundation/StoreHome.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// Moves a pinned clock and a count of uses past RatingPrompt's limits and reads the outcome from
// the alert, the stored defaults and a listener that notes delegate calls in order. The fixture
// sets the limits, pretends the network is reachable and registers a protocol that records the
// network probe and fails it. use() counts on the test's thread and then drains the main queue,
// where the alert comes up; appLaunched works on another queue and has to be waited for. Settings,
// clock and bundle path are static, so SetUp sets the limits anew and TearDown undoes the fakes.
constexpr double day = 86400;

// One list for all callbacks, so a test can check their order as well as which ones came.
class Listener : public RatingPromptDelegate {
public:
    void ratingPromptDidDisplayAlert(RatingPrompt&) override { heard.push_back("display"); }
    void ratingPromptDidDeclineToRate(RatingPrompt&) override { heard.push_back("decline"); }
    void ratingPromptDidOptToRate(RatingPrompt&) override { heard.push_back("rate"); }
    void ratingPromptDidOptToRemindLater(RatingPrompt&) override { heard.push_back("later"); }
    void ratingPromptWillPresentModalView(RatingPrompt&, bool) override { heard.push_back("will present"); }
    void ratingPromptDidDismissModalView(RatingPrompt&, bool) override { heard.push_back("did dismiss"); }
    std::vector<std::string> heard;
};

// The network check's probe, as it leaves: who sent it, where to, with what time-out. It is
// answered with a failure, as this machine's missing network would.
class ProbeRecorder : public NSURLProtocol {
public:
    struct Probe {
        std::string queue;
        bool onMainThread = false;
        std::string address;
        double timeout = 0;
    };

    ProbeRecorder(NSURLRequest request, std::shared_ptr<NSURLProtocolClient> client)
        : NSURLProtocol(std::move(request), std::move(client)) {}

    static bool canInitWithRequest(const NSURLRequest& request) {
        // Requests to other addresses are turned down and not recorded.
        if (request.URL().absoluteString() != RatingPrompt::probeAddress()) return false;
        std::lock_guard lock(mutex());
        // Noted here and not in startLoading, because this is asked on the queue that sends the
        // probe, so the label and thread are the sender's. An entry is added per question, and the
        // queue test relies on one question per probe.
        probes().push_back({DispatchQueue::currentLabel(), DispatchQueue::isMainThread(), request.URL().absoluteString(),
                            request.timeoutInterval()});
        return true;
    }
    static NSURLRequest canonicalRequestForRequest(const NSURLRequest& request) { return request; }
    void startLoading() override {
        // The prompt still comes up in these tests although the probe fails: the reachability
        // flags are what hold it back.
        client().URLProtocolDidFailWithError(*this, NSError::withDescription("NSURLErrorDomain", -1009, "offline"));
    }
    void stopLoading() override {}

    static std::vector<Probe> taken() {
        std::lock_guard lock(mutex());
        // Returns a copy made under the lock, so the caller can walk through it while the counting
        // queue adds more.
        return probes();
    }

private:
    // The counting queue records, the test reads.
    static std::mutex& mutex() {
        static std::mutex shared;
        return shared;
    }
    static std::vector<Probe>& probes() {
        // Lives as long as the process and is not emptied between tests, so a test notes the size
        // beforehand and looks at what follows.
        static std::vector<Probe> all;
        return all;
    }
};

class RatingPromptTest : public StoreHome {
protected:
    void SetUp() override {
        StoreHome::SetUp();
        // From here on time moves only through Clock::advance, which makes the day limits exact.
        Clock::pin(Date{1750000000});
        SCNetworkReachability::setFlagsForTesting(kSCNetworkReachabilityFlagsReachable);
        RatingPrompt::setAppId(Value(std::int64_t(1000000000)));
        RatingPrompt::setDaysUntilPrompt(15);
        RatingPrompt::setUsesUntilPrompt(10);
        // With -1, significant events play no part: the other tests get their prompt without
        // reporting one.
        RatingPrompt::setSignificantEventsUntilPrompt(-1);
        RatingPrompt::setTimeBeforeReminding(2);
        RatingPrompt::setDebug(false);
        RatingPrompt::setDelegate(listener);
        NSURLProtocol::registerClass(NSURLProtocol::classOf<ProbeRecorder>("ProbeRecorder"));
    }
    void TearDown() override {
        NSURLProtocol::unregisterClass("ProbeRecorder");
        RatingPrompt::setOpenInAppStore(true);
        SKStoreProductViewController::clearLoadedProducts();
        RatingPrompt::setDelegate({});
        RatingPrompt::setDebug(false);
        RatingPrompt::setSignificantEventsUntilPrompt(-1);
        SCNetworkReachability::setFlagsForTesting(std::nullopt);
        // One test points the bundle at a directory local to its body, so the original path has to
        // be put back before the next test.
        NSBundle::mainBundle().setResourcePath(resources);
        Clock::unpin();
        StoreHome::TearDown();
    }

    // Work already posted to the main queue has run.
    static void drainMainQueue() {
        // The main queue runs its blocks in order, so once this one has run, those posted earlier
        // have too. An assertion failing in here ends this helper but not the test that called it.
        bool reached = false;
        DispatchQueue::main()->async([&] { reached = true; });
        ASSERT_TRUE(runUntil([&] { return reached; }));
    }
    // One counted use, as a launch counts it (on this thread, so the test knows when it is done);
    // answers whether the prompt came up.
    bool use() {
        RatingPrompt::sharedInstance()->incrementAndRate(true);
        drainMainQueue();
        // Also true when the alert is still up from an earlier use, so it does not prove that a
        // new one appeared.
        return prompt() != nullptr;
    }
    UIAlertView* prompt() {
        UIAlertView* shown = ui.alert();
        // Matches the English title. An alert in another language, or one from elsewhere, gives
        // null, which is why the German test asks the driver directly.
        return shown && shown->title() == "Rate Stelvane" ? shown : nullptr;
    }
    // Uses until the prompt comes up (at most `limit`); answers how many it took, 0 for none.
    int usesUntilPrompt(int limit) {
        for (int i = 1; i <= limit; ++i)
            if (use()) return i;
        return 0;
    }
    static NSUserDefaults& defaults() { return NSUserDefaults::standardUserDefaults(); }

    UIDriver ui;
    // Read when the fixture is built, before a test can change the path.
    const std::string resources = NSBundle::mainBundle().resourcePath();
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(RatingPromptTest, TheFirstPromptWaitsForBothDaysAndUses) {
    // Uses come first: twelve on the first day, one just short of day 15, then one after it.
    EXPECT_EQ(usesUntilPrompt(12), 0);
    Clock::advance(14.9 * day);
    EXPECT_FALSE(use());
    Clock::advance(0.2 * day);
    EXPECT_TRUE(use());
    // 12 + 1 + 1 = 14: uses that bring no prompt are counted as well.
    EXPECT_EQ(defaults().integerForKey(kRatingPromptUseCount), 14);
    EXPECT_EQ(listener->heard, std::vector<std::string>{"display"});

    UIAlertView* alert = prompt();
    EXPECT_EQ(alert->message(),
              "If you enjoy using Stelvane, would you mind taking a moment to rate it? It won't take more than a minute. "
              "Thanks for your support!");
    ASSERT_EQ(alert->numberOfButtons(), 3);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "No, Thanks");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "Rate Stelvane");
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "Remind me later");
}

TEST_F(RatingPromptTest, DaysComeFirstThenTheTenthUsePrompts) {
    // One use now, then 20 days: with the 15 days passed, the count alone decides, and 1 + 9 makes
    // the required 10.
    EXPECT_EQ(usesUntilPrompt(1), 0);
    Clock::advance(20 * day);
    EXPECT_EQ(usesUntilPrompt(20), 9);  // uses 2 to 10
}

TEST_F(RatingPromptTest, RemindMeLaterWaitsTwoDays) {
    // Ten uses on the first day meet the use limit without a prompt, so only the days are still
    // open. The tests below start the same way.
    usesUntilPrompt(10);
    // Exactly 15 days is enough; the limit has to be reached, not passed.
    Clock::advance(15 * day);
    ASSERT_TRUE(use());
    ASSERT_TRUE(ui.pressAlertButton("Remind me later"));
    EXPECT_EQ(defaults().doubleForKey(kRatingPromptReminderRequestDate), Clock::now().secondsSince1970);
    Clock::advance(1.99 * day);
    EXPECT_FALSE(use());
    // 1.99 + 0.02 = 2.01 days since the request, just over the two days set for reminding.
    Clock::advance(0.02 * day);
    EXPECT_TRUE(use());
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"display", "later", "display"}));
}

TEST_F(RatingPromptTest, DecliningLastsUntilTheVersionChanges) {
    usesUntilPrompt(10);
    Clock::advance(15 * day);
    ASSERT_TRUE(use());
    ASSERT_TRUE(ui.pressAlertButton("No, Thanks"));
    EXPECT_TRUE(RatingPrompt::sharedInstance()->userHasDeclinedToRate());
    Clock::advance(100 * day);
    EXPECT_FALSE(use());
    // Asking for the prompt without counting a use respects the refusal too.
    RatingPrompt::tryToShowPrompt();
    EXPECT_FALSE(prompt());
    // Forcing still shows it, here without the later button.
    RatingPrompt::forceShowPrompt(false);
    ASSERT_TRUE(prompt());
    EXPECT_EQ(prompt()->numberOfButtons(), 2);
    ASSERT_TRUE(ui.pressAlertButton("No, Thanks"));

    // An update: a bundle whose version is 2.0 starts the count afresh.
    TemporaryDirectory bundle;
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the bundle is pointed at it.
    std::ofstream(bundle.string() + "/Info.json") << R"({"CFBundleVersion": "2.0", "CFBundleDisplayName": "Stelvane"})";
    NSBundle::mainBundle().setResourcePath(bundle.string());
    // Declining left no reminder date, so one is planted to show that the new version clears it.
    defaults().setDouble(Clock::now().secondsSince1970, kRatingPromptReminderRequestDate);
    EXPECT_FALSE(use());
    EXPECT_EQ(defaults().stringForKey(kRatingPromptCurrentVersion), "2.0");
    // The use that notices the new version is itself the first one counted for it.
    EXPECT_EQ(defaults().integerForKey(kRatingPromptUseCount), 1);
    EXPECT_FALSE(defaults().boolForKey(kRatingPromptDeclinedToRate));
    EXPECT_FALSE(defaults().boolForKey(kRatingPromptRatedCurrentVersion));
    EXPECT_EQ(defaults().doubleForKey(kRatingPromptReminderRequestDate), 0);
    Clock::advance(15 * day);
    // 1 + 9 = 10 uses again, and the earlier refusal no longer stands in the way.
    EXPECT_EQ(usesUntilPrompt(10), 9);
}

TEST_F(RatingPromptTest, RatingRecordsTheReviewPageAndEndsThePrompts) {
    usesUntilPrompt(10);
    Clock::advance(15 * day);
    ASSERT_TRUE(use());
    ASSERT_TRUE(ui.pressAlertButton("Rate Stelvane"));
    EXPECT_EQ(ui.openedURLs(),
              std::vector<std::string>{"itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews"
                                       "?id=1000000000&onlyLatestVersion=true&pageNumber=0&sortOrdering=1&type=Purple+Software"});
    EXPECT_TRUE(defaults().boolForKey(kRatingPromptRatedCurrentVersion));
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"display", "rate"}));
    Clock::advance(30 * day);
    // Both limits are long met, so it is the stored rating that keeps the prompt away.
    EXPECT_FALSE(use());
}

TEST_F(RatingPromptTest, NoPromptWithoutTheNetwork) {
    usesUntilPrompt(10);
    Clock::advance(15 * day);
    // The last value has the reachable flag set and is still refused: a connection that must first
    // be set up does not count as a network.
    for (SCNetworkReachabilityFlags flags :
         {SCNetworkReachabilityFlags(0), kSCNetworkReachabilityFlagsConnectionRequired,
          kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsConnectionRequired}) {
        SCOPED_TRACE(flags);
        SCNetworkReachability::setFlagsForTesting(flags);
        EXPECT_FALSE(RatingPrompt::sharedInstance()->connectedToNetwork());
        EXPECT_FALSE(use());
        RatingPrompt::tryToShowPrompt();
        EXPECT_FALSE(prompt());
    }
    // Days and uses were enough all along; changing the flags is all it takes.
    SCNetworkReachability::setFlagsForTesting(kSCNetworkReachabilityFlagsReachable);
    EXPECT_TRUE(use());
}

TEST_F(RatingPromptTest, SignificantEventsHoldThePromptWhenRequired) {
    RatingPrompt::setSignificantEventsUntilPrompt(3);
    usesUntilPrompt(10);
    Clock::advance(15 * day);
    // Days and uses are met, but none of the three events has been reported.
    EXPECT_FALSE(use());
    auto prompter = RatingPrompt::sharedInstance();
    prompter->incrementSignificantEventAndRate(true);
    prompter->incrementSignificantEventAndRate(true);
    drainMainQueue();
    EXPECT_FALSE(prompt());
    // The third event brings the prompt by itself, without another counted use.
    prompter->incrementSignificantEventAndRate(true);
    drainMainQueue();
    EXPECT_TRUE(prompt());
    EXPECT_EQ(defaults().integerForKey(kRatingPromptSignificantEventCount), 3);
}

TEST_F(RatingPromptTest, LeavingTheScreenTakesTheAlertAwayUnanswered) {
    usesUntilPrompt(10);
    Clock::advance(15 * day);
    ASSERT_TRUE(use());
    UIApplication::sharedApplication().triggerWillResignActive();
    EXPECT_FALSE(prompt());
    EXPECT_FALSE(defaults().boolForKey(kRatingPromptDeclinedToRate));
    // A date that was not stored reads as 0. Together with the unset refusal this shows that
    // taking the alert away is not treated as an answer.
    EXPECT_EQ(defaults().doubleForKey(kRatingPromptReminderRequestDate), 0);
    EXPECT_EQ(listener->heard, std::vector<std::string>{"display"});
    // The next return to the foreground asks again, and only once.
    EXPECT_TRUE(use());
    EXPECT_TRUE(use());
    EXPECT_EQ(ui.alerts().size(), 1u);
}

// Reports are counted, tested and checked against the network on a queue of their own, one
// after the other, with the settings as they were when each was made; the alert comes up on
// the main queue.
TEST_F(RatingPromptTest, ReportsAreCountedAwayFromTheMainQueueWithTheSettingsOfTheirTime) {
    // With 0 days and 1 use, the first report already qualifies.
    RatingPrompt::setDaysUntilPrompt(0);
    RatingPrompt::setUsesUntilPrompt(1);
    const std::size_t before = ProbeRecorder::taken().size();
    for (int i = 0; i < 3; ++i) RatingPrompt::appLaunched(true);
    // Raised before the reports are known to have been handled. If they read the limit late, 3
    // uses against 100 would bring no prompt and the wait below would fail.
    RatingPrompt::setUsesUntilPrompt(100);
    ASSERT_TRUE(runUntil([&] { return ProbeRecorder::taken().size() == before + 3 && prompt(); }));
    EXPECT_EQ(defaults().integerForKey(kRatingPromptUseCount), 3);
    const std::vector<ProbeRecorder::Probe> probes = ProbeRecorder::taken();
    for (std::size_t i = before; i < probes.size(); ++i) {
        EXPECT_EQ(probes[i].queue, "RatingPrompt");
        EXPECT_FALSE(probes[i].onMainThread);
        EXPECT_EQ(probes[i].address, "http://stelvane.example.com/");
        EXPECT_EQ(probes[i].timeout, 20);
    }
    // Three reports qualify, yet a single alert is up.
    EXPECT_EQ(ui.alerts().size(), 1u);
}

// With the store's page chosen over its address, rating shows that page over the screen, in a
// light status bar; its "Done" closes it and puts the status bar back.
TEST_F(RatingPromptTest, WithoutTheStoreAddressRatingShowsTheStorePageUntilDone) {
    auto screen = std::make_shared<UIViewController>();
    ui.setRoot(screen);
    UIApplication& application = UIApplication::sharedApplication();
    // A known style to start from, so that both the change to light and the way back can be seen.
    application.setStatusBarStyle(UIStatusBarStyle::Default);
    RatingPrompt::setOpenInAppStore(false);
    RatingPrompt::forceShowPrompt(true);
    ASSERT_TRUE(ui.pressAlertButton("Rate Stelvane"));
    // The page opens some time after the button is pressed, so the test runs the loop until the
    // flag is set.
    ASSERT_TRUE(runUntil([] { return RatingPrompt::modalOpen(); }));
    ui.settle();
    EXPECT_TRUE(ui.openedURLs().empty());
    ASSERT_EQ(SKStoreProductViewController::loadedProducts().size(), 1u);
    EXPECT_EQ(SKStoreProductViewController::loadedProducts()[0].get(SKStoreProductParameterITunesItemIdentifier),
              Value(std::int64_t(1000000000)));
    EXPECT_TRUE(defaults().boolForKey(kRatingPromptRatedCurrentVersion));
    EXPECT_TRUE(ui.viewWithText("Product 1000000000"));
    EXPECT_EQ(application.statusBarStyle(), UIStatusBarStyle::LightContent);
    // The page is announced before the choice to rate is reported.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"display", "will present", "rate"}));
    ui.snap("rating-store-page.png");

    ASSERT_TRUE(ui.tap("Done"));
    ASSERT_TRUE(runUntil([&] { return listener->heard.back() == "did dismiss"; }));
    EXPECT_FALSE(RatingPrompt::modalOpen());
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(application.statusBarStyle(), UIStatusBarStyle::Default);
}

TEST_F(RatingPromptTest, ALaunchCountsOnceItHasReturnedAndDebugPromptsAtOnce) {
    RatingPrompt::setDebug(true);
    // Capturing starts before the launch is reported, because the lines are written while it is
    // being handled.
    testing::internal::CaptureStderr();
    RatingPrompt::appLaunched(true);
    const bool shown = runUntil([&] { return UIAlertView::pendingAlerts().size() == 1; });
    // The capture ends before the first assertion, so a failure does not leave the error stream
    // redirected.
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(prompt());
    EXPECT_NE(log.find("RATINGPROMPT Tracking version: 1.0.0"), std::string::npos) << log;
    EXPECT_NE(log.find("RATINGPROMPT Use count: 1"), std::string::npos) << log;
    // One use on the first day, against limits of 10 uses and 15 days: debug mode alone brings the
    // prompt.
    EXPECT_EQ(defaults().integerForKey(kRatingPromptUseCount), 1);
}

TEST_F(RatingPromptTest, AlertTextsComeFromTheLanguagesTable) {
    const char* old = std::getenv("LANG");
    // Copied, because the pointer from getenv may no longer hold once the variable is changed.
    const std::string saved = old ? old : "";
    // LC_ALL takes precedence over LANG, so it would hide the language set next.
    unsetenv("LC_ALL");
    setenv("LANG", "de_DE.UTF-8", 1);
    RatingPrompt::forceShowPrompt(true);
    UIAlertView* alert = ui.alert();
    // The language is put back before the assertions, so a failing one cannot leave German set for
    // later tests.
    if (old) setenv("LANG", saved.c_str(), 1);
    else unsetenv("LANG");
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Stelvane bewerten");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Nein, danke");
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "Später erinnern");
}

}  // namespace
