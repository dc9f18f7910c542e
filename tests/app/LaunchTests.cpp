// The start-up of the application, in process: the order of its steps, the launch-screen
// hold, the status bar, the version entries, the help-video list and the foreground report.

#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <exception>

#include "app/ApplicationEntry.h"
#include "app/SimpleJSONGet.h"
#include "foundation/MessageHelper.h"
#include "foundation/RatingPrompt.h"
#include "foundation/Theme.h"
#include "platform/foundation/Clock.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/TestClock.h"
#include "platform/dispatch/UncaughtException.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/net/SCNetworkReachability.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UIToolbar.h"
#include "platform/ui/UIWindow.h"
#include "screens/MainCollectionViewController.h"
#include "tests/app/ServiceFixture.h"
#include "tests/platform/foundation/FreshHome.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/strings/StringsRecorder.h"

namespace {


// Launches the application's delegate inside the test process, with a local service answering the
// help-video request. SetUp prepares process-wide state and makes a delegate that has not
// launched; a test may adjust settings, device or answer first and then calls launch(), which
// returns once the launch's delayed work has landed. A test that launches again makes a new
// delegate each time. TearDown puts the process-wide state back, since later tests run in the same
// process.
class LaunchTest : public FreshHome {
protected:
    void SetUp() override {
        FreshHome::SetUp();
        UIApplication::sharedApplication().reset();
        // The recorder is shared by the process, and tests below expect exactly one alert or none,
        // so messages left from earlier would fail them.
        MessageHelper::recorder().clear();
        // No rating alert in these tests: the network counts as down.
        SCNetworkReachability::setFlagsForTesting(0);
        TimeScale::setFactor(0);
        // The address is set before a delegate exists, so that a launch asks the fixture's service
        // for the videos.
        QuorAppDelegate::setSiteAddress(service.address());
        delegate = makeDelegate();
        // Taken before any launch, because the launch installs its own terminate handler; TearDown
        // could not restore the old one otherwise.
        previousTerminate = std::get_terminate();
    }
    void TearDown() override {
        // Every text the start-up showed has its entry in the English table.
        strings.stop();
        EXPECT_EQ(strings.missingFromEnglishTable(), std::vector<std::string>{}) << "missing strings";
        // The launch installed the crash handlers into this process: a failing test must
        // still end as a failure, not in a crash alert.
        NSSetUncaughtExceptionHandler(nullptr);
        std::set_terminate(previousTerminate);
        for (int signal : {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS}) std::signal(signal, SIG_DFL);
        // A test that never calls launch() may have no window to close.
        if (delegate->window()) delegate->window()->close();
        UIAlertView::discardAll();
        QuorAppDelegate::setApplicationDelegate(nullptr);
        QuorAppDelegate::setSiteAddress("");
        // The launch told the preferences the device; the next test may run as another.
        Preferences::setScreenSource(nullptr);
        // Tests switch the shared device to phone profiles; the next one starts from the pad
        // again.
        UIDevice::currentDevice().setProfile(*DeviceProfile::named("ipad"));
        TimeScale::setFactor(1);
        SCNetworkReachability::setFlagsForTesting(std::nullopt);
        UIApplication::sharedApplication().reset();
        // The base goes last, the reverse of SetUp, so the steps above still run inside this
        // test's home.
        FreshHome::TearDown();
    }
    static NSUserDefaults& defaults() { return NSUserDefaults::standardUserDefaults(); }

    // The application's delegate, its help-video request counted once answered.
    std::shared_ptr<StelvaneAppDelegate> makeDelegate() {
        auto made = ApplicationEntry::makeDelegate();
        // Wraps the real request rather than replacing it, so the path, status and body still
        // travel through the service. The callback holds the fixture itself, which is one more
        // reason launch() waits for the answer before a test may end.
        made->setSimpleJSONGet([this](const std::string& url, std::function<void(const Value&)> datareceived) {
            SimpleJSONGet(url, [this, datareceived](const Value& answer) {
                // The delegate takes the answer before the count rises, so once launch() sees the
                // new count, videoLinks() can be read.
                datareceived(answer);
                ++answers;
            });
        });
        return made;
    }

    // Launches and waits for what the launch started: the rating prompt's count (so it never
    // lands in the next test's home) and the help-video answer.
    void launch() {
        // Both counts are taken before launching and compared as differences, because a test may
        // launch several times: a third launch waits for answers to go from 2 to 3.
        const std::int64_t uses = defaults().integerForKey(kRatingPromptUseCount);
        const int answered = answers;
        // A failed ASSERT here leaves only launch(), not the test that called it; the test's later
        // checks still run.
        ASSERT_TRUE(delegate->didFinishLaunchingWithOptions(UIApplication::sharedApplication()));
        ASSERT_TRUE(runUntil([&] { return defaults().integerForKey(kRatingPromptUseCount) == uses + 1; }));
        ASSERT_TRUE(runUntil([&] { return answers == answered + 1; }));
    }

    // Members are built in this order before SetUp and destroyed in reverse: the recorder listens
    // before the first delegate is made, and the delegate goes before the service it asks.
    StringsRecorder strings;
    ServiceFixture service;
    // Help-video answers handed to delegates of this test; it only grows, so launch() compares it
    // with its earlier value.
    int answers = 0;
    std::terminate_handler previousTerminate = nullptr;
    std::shared_ptr<StelvaneAppDelegate> delegate;
};

// Checks not just the order of the steps but that each finds the work of earlier ones done and its
// own still to do.
TEST_F(LaunchTest, StepsRunInOrderEachOnWhatTheOneBeforeLeft) {
    std::vector<std::string> steps;
    std::vector<std::string> faults;
    // Collects failures under the step's name, to be reported together after the launch. The step
    // must already be in the list, as steps.back() needs an entry.
    auto expect = [&](bool holds, const char* what) {
        if (!holds) faults.push_back(steps.back() + ": " + what);
    };
    // The observer hears a step's name before the step does its work: at "preferences" there are
    // none yet, and at "theme" they exist.
    delegate->setLaunchObserver([&](const std::string& step) {
        steps.push_back(step);
        if (step == "preferences") {
            expect(!delegate->currentPreferences(), "no preferences yet");
            expect(RatingPrompt::usesUntilPrompt() == 10 && RatingPrompt::daysUntilPrompt() == 15, "prompt configured");
        } else if (step == "theme") {
            expect(delegate->currentPreferences() != nullptr, "preferences made");
            expect(defaults().objectForKey("statusbar").isBool(), "defaults registered");
            expect(!delegate->currentStyle(), "no theme yet");
        } else if (step == "launch counted") {
            expect(delegate->currentStyle() != nullptr, "theme made");
        } else if (step == "status bar") {
            // The theme set the bar already: undo it, so the next step shows its own work.
            UIApplication::sharedApplication().setStatusBarHidden(false);
            UIApplication::sharedApplication().setStatusBarStyle(UIStatusBarStyle::Default, false);
        } else if (step == "version") {
            expect(UIApplication::sharedApplication().isStatusBarHidden(), "status bar hidden by default");
            expect(UIApplication::sharedApplication().statusBarStyle() == UIStatusBarStyle::LightContent, "light bar");
            expect(defaults().objectForKey("version").isNil(), "no version yet");
        } else if (step == "help videos") {
            expect(defaults().objectForKey("version") == Value("1.0.0"), "version written");
            // The request belongs to this last step, so the service has heard nothing when the
            // step is announced; launch() then waits for the answer.
            expect(service.requests() == 0, "no request yet");
        }
    });
    launch();
    // The full list also covers the steps that have no branch above, such as "launch screen" and
    // "debug log"; a step added, dropped or moved fails here.
    EXPECT_EQ(steps, (std::vector<std::string>{"crash handlers", "rating prompt", "preferences", "theme", "launch counted",
                                               "launch screen", "status bar", "version", "debug log", "help videos"}));
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    EXPECT_EQ(RatingPrompt::significantEventsUntilPrompt(), -1);
    EXPECT_EQ(RatingPrompt::timeBeforeReminding(), 2.0);
    EXPECT_EQ(RatingPrompt::appId(), Value(StelvaneAppDelegate::getAppid()));
    EXPECT_EQ(UIApplication::sharedApplication().statusBarStyle(), UIStatusBarStyle::LightContent);
    // The object store opens on first use, not at launch.
    EXPECT_FALSE(std::filesystem::exists(home() + "/Library/Private Documents/Stelvane.sqlite"));
}

TEST_F(LaunchTest, DefaultPageSizeAndTilesFollowTheDeviceTheProgramRunsAs) {
    struct Case {
        const char* device;
        std::int64_t rows;
        std::int64_t tiles;
    };
    // The pad starts in landscape (768 points high), the phones in portrait.
    const Case cases[] = {{"ipad", 25, 23}, {"iphone", 22, 22}, {"iphone-notch", 27, 27}};
    for (const Case& c : cases) {
        // The profile has to be in place before the launch, which works out the defaults from it.
        UIDevice::currentDevice().setProfile(*DeviceProfile::named(c.device));
        // Drops the values held in memory from the previous device. The home stays the same for
        // all three cases, so if a launch saved its 25 rows for the pad to the file, the phone
        // expecting 22 would read them back and fail.
        NSUserDefaults::resetStandardUserDefaults();
        delegate = makeDelegate();
        launch();
        EXPECT_EQ(defaults().objectForKey("rows"), Value(c.rows)) << c.device;
        EXPECT_EQ(defaults().objectForKey("tiles"), Value(c.tiles)) << c.device;
    }
}

TEST_F(LaunchTest, TheLaunchScreenHoldsForOneSecondOfTheProgramsTime) {
    TestClock clock;
    // If neither step were announced, the difference would be 0 and not 1, so the starting values
    // cannot pass by themselves.
    double held = -1, released = -1;
    delegate->setLaunchObserver([&](const std::string& step) {
        // Steps are announced before they run, so "launch screen" marks the start of the hold and
        // "status bar" the first moment after it.
        if (step == "launch screen") held = clock.elapsed();
        if (step == "status bar") released = clock.elapsed();
    });
    launch();
    EXPECT_DOUBLE_EQ(released - held, 1.0);
}

TEST_F(LaunchTest, VersionEntriesAreRewrittenAndSavedAtEveryLaunch) {
    defaults().setObject(Value("0.9"), "version");
    defaults().setObject(Value("Old name"), "product");
    // The opposite of what the default gives: the bar is hidden unless this is true, so the last
    // check proves that a stored choice survives the launch.
    defaults().setBool(true, "statusbar");
    defaults().synchronize();
    launch();
    // Read back from the file, as the next process would.
    NSUserDefaults::resetStandardUserDefaults();
    // The reset dropped whatever was only in memory, so these values show that the launch saved
    // them itself.
    EXPECT_EQ(defaults().objectForKey("version"), Value("1.0.0"));
    EXPECT_EQ(defaults().objectForKey("product"), Value("Stelvane"));
    EXPECT_FALSE(UIApplication::sharedApplication().isStatusBarHidden());
}

// A settings file that does not parse is put aside and the settings start over: the launch
// says so in one alert naming where the old file was kept.
TEST_F(LaunchTest, ADamagedSettingsFileIsToldWithWhereItWasKept) {
    NSFileManager& files = NSFileManager::defaultManager();
    // The text breaks off inside the word true, so it cannot be parsed as JSON.
    ASSERT_TRUE(files.writeString(defaults().filePath(), "{\"statusbar\": tr", false));
    // Without the reset the launch would go on with the settings already in memory and never meet
    // the damaged file.
    NSUserDefaults::resetStandardUserDefaults();
    launch();
    std::string aside;
    // Only the start of the kept file's name is fixed, so it is searched for by prefix. A folder
    // that cannot be listed counts as empty and fails the check below.
    for (const std::string& name : files.contentsOfDirectoryAtPath(home() + "/Library/Preferences").value_or(std::vector<std::string>{}))
        if (name.rfind("Stelvane.json.corrupt-", 0) == 0) aside = home() + "/Library/Preferences/" + name;
    ASSERT_FALSE(aside.empty()) << "the damaged file was not kept";
    const std::vector<MessageAlert> alerts = MessageHelper::recorder().messages();
    // Stops the test before alerts[0] is read from an empty list.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Error");
    EXPECT_EQ(alerts[0].message, "The settings file could not be read, so the settings started over; the old file was kept as “" +
                                     aside + "”.");
}

// A number out of range in the settings file costs only the setting it is in: the others are
// kept, and one alert names the keys that started over.
TEST_F(LaunchTest, ASettingHoldingANumberOutOfRangeIsToldByItsKey) {
    // A double reaches to about 1.8e308, so 1e400 and -1e999 do not fit. The first case has one
    // bad key and the singular wording; the second has two, one of them inside an array, which is
    // told by its outer key "y". The good "statusbar" stands before or between the bad ones, so
    // losing what follows a bad number would show.
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {R"({"statusbar": true, "tiles": 1e400})",
         "The setting “tiles” in the settings file holds a number out of range, so it started over; the other settings "
         "were kept."},
        {R"({"x": 1e400, "statusbar": true, "y": [-1e999]})",
         "The settings “x”, “y” in the settings file hold numbers out of range, so they started over; the other settings "
         "were kept."},
    };
    NSFileManager& files = NSFileManager::defaultManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(files.writeString(defaults().filePath(), c.file, false));
        NSUserDefaults::resetStandardUserDefaults();
        // Each case counts its own alert; without this the second would find two.
        MessageHelper::recorder().clear();
        delegate = makeDelegate();
        launch();
        // The bar is hidden by default, so a visible one can only come from the file's
        // "statusbar": true.
        EXPECT_FALSE(UIApplication::sharedApplication().isStatusBarHidden()) << "the other settings were kept";
        const std::vector<MessageAlert> alerts = MessageHelper::recorder().messages();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Error");
        EXPECT_EQ(alerts[0].message, c.message);
        // Unlike a file that does not parse, this one stays in place, with no ".corrupt-" copy
        // beside it.
        EXPECT_EQ(files.contentsOfDirectoryAtPath(home() + "/Library/Preferences").value_or(std::vector<std::string>{}),
                  std::vector<std::string>{"Stelvane.json"})
            << "nothing put aside";
        // Takes away this case's alert before the next launch; TearDown would do so only after the
        // last case.
        UIAlertView::discardAll();
    }
}

TEST_F(LaunchTest, TheHelpVideoListComesFromTheMakersService) {
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::size_t links;  // 0: videoLinks stays nil
    };
    // An empty list leaves videoLinks nil just as a failed request does, so readers of the list
    // have one "no videos" case to handle.
    const Case cases[] = {
        {"two videos", 200, R"([{"name":"Intro","url":"http://v/1"},{"name":"Grids","url":"http://v/2"}])", 2},
        {"empty list", 200, "[]", 0},
        {"empty body", 200, "", 0},
        {"server error", 500, R"({"Message":"down"})", 0},
        {"not JSON", 200, "<html>busy</html>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service.answer(c.status, c.body);
        // A new delegate for each case, so the two links of the first case cannot linger and hide
        // a later nil.
        delegate = makeDelegate();
        launch();
        EXPECT_EQ(service.lastPath(), "/process/api/link/videos");
        if (c.links == 0) {
            EXPECT_TRUE(delegate->videoLinks().isNil());
        } else {
            ASSERT_EQ(delegate->videoLinks().count(), c.links);
            EXPECT_EQ(delegate->videoLinks()[0]["name"], Value("Intro"));
        }
    }
    // Checked after all five cases: a server error or an unreadable answer passes without an
    // alert.
    EXPECT_TRUE(MessageHelper::recorder().messages().empty());
}

// Nothing is launched here: making the delegate in SetUp must be enough for the classes to be
// found by name and the scenes and segues to exist.
TEST_F(LaunchTest, TheGridScenesAndTheScreenClassesAreThereFromTheStart) {
    for (const char* name : {"TableDataController", "GenericRowViewController", "ListSelectRowViewController",
                             "MainCollectionViewController", "ListSelectViewController"})
        EXPECT_TRUE(NSClassFromString(name)) << name;
    UIStoryboardPtr board = UIStoryboard::mainStoryboard();
    EXPECT_TRUE(board->hasScene("MainCollectionViewController"));
    EXPECT_TRUE(board->hasScene("ListSelectViewController"));
    EXPECT_TRUE(board->hasSegue("Menu"));
    EXPECT_TRUE(board->hasSegue("Menus1"));
    // Having a scene of that name is not enough; it must also build a controller of the matching
    // class.
    EXPECT_EQ(board->instantiateViewControllerWithIdentifier("MainCollectionViewController")->className(),
              "MainCollectionViewController");
}

TEST_F(LaunchTest, AReturnToTheForegroundCountsAsAUse) {
    launch();
    ASSERT_EQ(defaults().integerForKey(kRatingPromptUseCount), 1);
    // launch() calls the delegate directly, so the application has to be given it before a return
    // to the foreground can reach it.
    UIApplication::sharedApplication().setDelegate(delegate);
    UIApplication::sharedApplication().triggerWillEnterForeground();
    // The count is saved some time after the event, so the test runs the loop until it appears.
    EXPECT_TRUE(runUntil([&] { return defaults().integerForKey(kRatingPromptUseCount) == 2; }));
}

TEST_F(LaunchTest, TheWindowHoldsTheFirstScreenUnderItsBars) {
    launch();
    auto window = delegate->window();
    ASSERT_TRUE(window);
    // Asking again gives the same window, not a new one.
    EXPECT_EQ(delegate->window(), window);
    window->makeKeyAndVisible();
    // The positions and the tap below depend on frames, so the layout is done first.
    window->layoutIfNeeded();
    auto visible = std::dynamic_pointer_cast<MainCollectionViewController>(delegate->currentViewController());
    ASSERT_TRUE(visible);
    UINavigationController* navigation = visible->navigationController();
    ASSERT_TRUE(navigation);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_FALSE(navigation->isToolbarHidden());
    // Both bars wear the launch's theme.
    ASSERT_TRUE(delegate->currentStyle());
    const UIColor barColor = delegate->currentStyle()->toolbarColor();
    EXPECT_EQ(navigation->navigationBar()->barTintColor(), std::optional<UIColor>(barColor));
    EXPECT_EQ(navigation->toolbar()->barTintColor(), std::optional<UIColor>(barColor));

    // The registry answers the bridge list: its title, and its buttons from the left.
    ASSERT_TRUE(visible->screen());
    EXPECT_EQ(visible->screen()->id, "SCREEN_BRIDGE");
    EXPECT_EQ(navigation->navigationBar()->topItem()->title(), "Bridges");
    std::vector<std::int64_t> tags;
    std::vector<double> lefts;
    for (const UIBarButtonItemPtr& item : navigation->toolbar()->items()) {
        // Spaces only part the buttons, so they are left out of both lists.
        if (item->isFixedSpace() || item->isFlexibleSpace()) continue;
        tags.push_back(item->tag());
        ASSERT_TRUE(item->view());
        lefts.push_back(item->view()->frame().origin.x);
    }
    EXPECT_EQ(tags, (std::vector<std::int64_t>{4, 1, 2, 3, 25, 28, 35}));
    // Together with the tags this proves the order on the screen, not just in the item list: 4
    // stands leftmost and 35 rightmost.
    EXPECT_TRUE(std::is_sorted(lefts.begin(), lefts.end()));

    // A tap on add, through hit testing, reaches the screen's data controller.
    UIView* add = navigation->toolbar()->items().at(2)->view();
    // Index 2 counts spaces too. Add is the second button, with tag 1, so one space comes before
    // it in the items; a change to the bar's spacing moves this index.
    ASSERT_TRUE(TouchInjector(*window).tapView(add));
    // The number reported is the tapped button's tag, 1 for add.
    EXPECT_EQ(visible->dataController()->lastClickedButton(), 1u);
}

}  // namespace
