// Runs under a virtual X server: the SDL window opens, clicks arrive through its input
// handling, an idle window is not drawn again and lets the main loop sleep until the display
// sends something, and a nested run of the main loop (an alert waiting, the crash alert) still
// draws the window and takes its clicks.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>

#include "foundation/UncaughtExceptionHandler.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/UncaughtException.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplicationMain.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/WindowShell.h"
#include "tests/app/DisplayPointer.h"
#include "tests/app/ScriptedScreen.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// Where a person clicks to press the button of the alert on screen.
CGPoint buttonMiddle(UIAlertView& alert, std::int64_t index) {
    UIView* button = alert.buttonAtIndex(index);
    CGRect r = button->convertRectToView(button->bounds(), nullptr);
    return {CGRectGetMidX(r), CGRectGetMidY(r)};
}

// Watches the main loop before each wait: once the alert on screen has finished fading in,
// it clicks the button as a person would, and notes how many frames were drawn by then.
class Person {
public:
    Person(WindowShell& shell, std::int64_t button) {
        observer_ = RunLoopObserver::make(RunLoopBeforeWaiting, true, 0, [this, &shell, button](RunLoopObserver&, RunLoopActivity) {
            auto alerts = UIAlertView::pendingAlerts();
            if (clicked || alerts.empty() || !alerts.front()->isVisible() || UIView::runningAnimationCount() > 0) return;
            clicked = true;
            framesWhenAnswering = shell.framesPresented();
            shell.postClick(buttonMiddle(*alerts.front(), button));
        });
        RunLoop::main().addObserver(observer_, NSRunLoopCommonModes);
    }
    ~Person() { RunLoop::main().removeObserver(observer_, NSRunLoopCommonModes); }
    bool clicked = false;
    int framesWhenAnswering = 0;

private:
    RunLoopObserverPtr observer_;
};

TEST(WindowShell, ClicksReachButtonsAndAnIdleWindowIsNotRedrawn) {
    ASSERT_TRUE(WindowShell::displayAvailable()) << "run under xvfb-run";
    UIDriver driver;
    auto screen = std::make_shared<UIViewController>();
    int taps = 0;
    auto button = UIButton::buttonWithType(UIButtonType::System);
    button->setTitle("Connect", UIControlStateNormal);
    button->setFrame(CGRectMake(100, 100, 200, 50));
    button->addTarget([&](UIControl&) { ++taps; }, UIControlEventTouchUpInside);
    screen->view()->addSubview(button);
    driver.setRoot(screen);

    WindowShell shell(driver.window());
    std::string error;
    ASSERT_TRUE(shell.open("Stelvane test", &error)) << error;
    // A loaded display shows the window late, and its exposure draws it again.
    ASSERT_TRUE(runUntil([&] { return shell.exposed(); }));
    ASSERT_TRUE(RunLoop::main().runUntilIdle(waitCeiling()));
    int frames = shell.framesPresented();
    // What is measured is an idle loop's drawing: it runs for a fixed moment.
    RunLoop::main().runMode(NSDefaultRunLoopMode, 0.1);
    EXPECT_EQ(shell.framesPresented(), frames) << "nothing changed, nothing drawn";
    shell.click({200, 125});
    EXPECT_EQ(taps, 1);
    RunLoop::main().runMode(NSDefaultRunLoopMode, 0);
    EXPECT_GT(shell.framesPresented(), frames) << "the pressed button was drawn again, at the end of the turn";
    shell.click({600, 600});
    EXPECT_EQ(taps, 1);
}

// Counts the main loop's wake-ups while it lives.
class WakeUps {
public:
    WakeUps() {
        observer_ = RunLoopObserver::make(RunLoopAfterWaiting, true, 0, [this](RunLoopObserver&, RunLoopActivity) { ++count; });
        RunLoop::main().addObserver(observer_, NSRunLoopCommonModes);
    }
    ~WakeUps() { RunLoop::main().removeObserver(observer_, NSRunLoopCommonModes); }
    int count = 0;

private:
    RunLoopObserverPtr observer_;
};

TEST(WindowShell, AnIdleWindowLetsTheMainLoopSleepUntilTheDisplaySendsSomething) {
    ASSERT_TRUE(WindowShell::displayAvailable()) << "run under xvfb-run";
    UIDriver driver;
    driver.setRoot(std::make_shared<UIViewController>());
    WindowShell shell(driver.window());
    std::string error;
    ASSERT_TRUE(shell.open("Stelvane test", &error)) << error;
    ASSERT_TRUE(RunLoop::main().runUntilIdle(waitCeiling()));

    // What is measured is the loop's own waking: it runs for a fixed half second, idle.
    WakeUps idle;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < end)
        RunLoop::main().runMode(NSDefaultRunLoopMode, std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count());
    EXPECT_LE(idle.count, 5) << "an idle window's loop woke " << idle.count << " times in half a second";

    // The pointer moving over the window comes in over the display connection and wakes it.
    ASSERT_TRUE(nudgeDisplayPointer());
    EXPECT_TRUE(RunLoop::main().runMode(NSDefaultRunLoopMode, waitCeiling())) << "the display's input was read";
}

TEST(WindowShell, SomethingMovingIsDrawnFrameByFrame) {
    ASSERT_TRUE(WindowShell::displayAvailable()) << "run under xvfb-run";
    UIDriver driver;
    auto screen = std::make_shared<UIViewController>();
    auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
    screen->view()->addSubview(spinner);
    driver.setRoot(screen);
    WindowShell shell(driver.window());
    std::string error;
    ASSERT_TRUE(shell.open("Stelvane test", &error)) << error;
    ASSERT_TRUE(RunLoop::main().runUntilIdle(waitCeiling()));
    // One long run of the loop, as the application's: nothing but the window wakes it, and it
    // stops once ten frames were drawn.
    const int target = shell.framesPresented() + 10;
    auto stopAtTarget = RunLoopObserver::make(RunLoopBeforeWaiting, true, 1, [&](RunLoopObserver&, RunLoopActivity) {
        if (shell.framesPresented() >= target) RunLoop::main().stop();
    });
    RunLoop::main().addObserver(stopAtTarget, NSRunLoopCommonModes);
    spinner->startAnimating();
    RunLoop::main().runMode(NSDefaultRunLoopMode, waitCeiling());
    RunLoop::main().removeObserver(stopAtTarget, NSRunLoopCommonModes);
    spinner->stopAnimating();
    EXPECT_GE(shell.framesPresented(), target) << "a turning indicator is drawn every frame";
}

TEST(WindowShell, ANestedRunOfTheMainLoopDrawsTheWindowAndTakesItsClicks) {
    ASSERT_TRUE(WindowShell::displayAvailable()) << "run under xvfb-run";
    UIDriver driver;
    driver.setRoot(std::make_shared<UIViewController>());
    WindowShell shell(driver.window());
    std::string error;
    ASSERT_TRUE(shell.open("Stelvane test", &error)) << error;
    struct Answer : UIAlertViewDelegate {
        std::int64_t index = -1;
        void alertViewClickedButtonAtIndex(UIAlertView&, std::int64_t i) override { index = i; }
    };
    auto answer = std::make_shared<Answer>();
    Person person(shell, 1);
    int framesBefore = -1;
    bool returned = false;
    // A block of the main queue waits in a run of its own, as a modal alert does.
    DispatchQueue::main()->async([&] {
        UIAlertView::initWithTitle("Waiting", "A nested run waits for the answer.", answer, "Cancel", {"Go on"})->show();
        framesBefore = shell.framesPresented();
        while (answer->index < 0) RunLoop::main().runMode(NSDefaultRunLoopMode, 0.1);
        returned = true;
    });
    ASSERT_TRUE(runUntil([&] { return returned; }));
    EXPECT_EQ(answer->index, 1) << "the click reached the alert's button";
    EXPECT_GT(person.framesWhenAnswering, framesBefore) << "the alert was drawn while it waited";
    // The answered alert fades out: a later test's window would draw its frames.
    EXPECT_TRUE(runUntilIdle()) << "the alert did not go";
}

// The keys turn the device a quarter at a time, the screen going only where the window's
// screen supports (a phone is never upside down); the window takes the turned screen's size.
TEST(WindowShell, CtrlLeftAndCtrlRightTurnTheDevice) {
    ASSERT_TRUE(WindowShell::displayAvailable()) << "run under xvfb-run";
    using O = UIInterfaceOrientation;
    struct Key {
        const char* name;
        bool control;
        O after;
    };
    struct Case {
        const char* device;
        O start;
        std::vector<Key> keys;
    };
    const Case cases[] = {
        // Left from portrait: the home button goes to the right, the screen's landscape right.
        {"iphone", O::Portrait, {{"Left", true, O::LandscapeRight}, {"Left", true, O::LandscapeLeft},
                                  {"Right", true, O::LandscapeRight}, {"Right", true, O::Portrait},
                                  // Without Ctrl the arrow turns nothing: the next turn starts from portrait.
                                  {"Left", false, O::Portrait}, {"Right", true, O::LandscapeLeft}}},
        {"ipad", O::LandscapeRight, {{"Left", true, O::PortraitUpsideDown}, {"Left", true, O::LandscapeLeft},
                                      {"Left", true, O::Portrait}, {"Right", true, O::LandscapeLeft}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        UIDriver driver(c.device);
        UIDevice::currentDevice().setOrientation(c.start);
        driver.setRoot(std::make_shared<UIViewController>());
        WindowShell shell(driver.window());
        std::string error;
        ASSERT_TRUE(shell.open("Stelvane turn test", &error)) << error;
        ASSERT_TRUE(runUntil([&] { return shell.exposed(); }));
        std::size_t pressed = 0;
        for (const Key& key : c.keys) {
            SCOPED_TRACE(std::string(key.control ? "Ctrl+" : "") + key.name + " #" + std::to_string(++pressed));
            ASSERT_TRUE(pressKeyOnWindow("Stelvane turn test", key.name, key.control));
            if (!key.control) continue;  // the next turn shows whether this key did anything
            ASSERT_TRUE(runUntil([&] { return UIDevice::currentDevice().interfaceOrientation() == key.after; }))
                << "the screen is at " << int(UIDevice::currentDevice().interfaceOrientation());
            const CGSize screen = UIScreen::mainScreen().bounds().size;
            EXPECT_EQ(driver.window().bounds().size, screen);
            EXPECT_EQ(screen.width > screen.height, UIInterfaceOrientationIsLandscape(key.after));
            // The window on the display follows at the end of the turn.
            ASSERT_TRUE(RunLoop::main().runUntilIdle(waitCeiling()));
            const Bitmap shown = shell.capture();
            const double scale = UIScreen::mainScreen().scale();
            EXPECT_EQ(shown.width(), int(std::ceil(screen.width * scale)));
            EXPECT_EQ(shown.height(), int(std::ceil(screen.height * scale)));
        }
    }
    UIDevice::currentDevice().setOrientation(O::Portrait);
}

TEST(CrashAlertDeathTest, TheCrashAlertWaitsInARunThatDrawsTheWindowAndTakesItsClicks) {
    ASSERT_TRUE(WindowShell::displayAvailable()) << "run under xvfb-run";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            UIDriver driver;
            driver.setRoot(std::make_shared<UIViewController>());
            WindowShell shell(driver.window());
            shell.open("Stelvane test", nullptr);
            const int framesBefore = shell.framesPresented();
            Person person(shell, 0);  // Quit
            auto report = RunLoopObserver::make(RunLoopAfterWaiting, true, 0, [&](RunLoopObserver& self, RunLoopActivity) {
                if (!person.clicked) return;
                self.invalidate();
                std::fprintf(stderr, "drawn while the crash alert waited: %s\n",
                             person.framesWhenAnswering > framesBefore ? "yes" : "no");
            });
            RunLoop::main().addObserver(report, NSRunLoopCommonModes);
            NSSetUncaughtExceptionHandler(onUncaughtException);
            DispatchQueue::main()->async([] { NSException::raise("TestException", "raised under the window"); });
            RunLoop::main().runUntil([&] { return person.clicked; }, waitCeiling());  // Quit ends the process first
        },
        "drawn while the crash alert waited: yes");
}

// Closing the window while the crash alert is up ends the program, as Quit does: the main
// loop that would answer the close does not run while the alert's loop does.
TEST(CrashAlertDeathTest, ClosingTheWindowWhileTheCrashAlertIsUpEndsTheProgram) {
    ASSERT_TRUE(WindowShell::displayAvailable()) << "run under xvfb-run";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            UIDriver driver;
            driver.setRoot(std::make_shared<UIViewController>());
            WindowShell shell(driver.window());
            shell.open("Stelvane close test", nullptr);
            // Once the crash alert is on screen, the desktop asks the window to close.
            bool asked = false;
            auto desktop = RunLoopObserver::make(RunLoopBeforeWaiting, true, 0, [&](RunLoopObserver&, RunLoopActivity) {
                auto alerts = UIAlertView::pendingAlerts();
                if (asked || alerts.empty() || !alerts.front()->isVisible() || UIView::runningAnimationCount() > 0) return;
                asked = askWindowToClose("Stelvane close test");
                std::fprintf(stderr, "asked to close: %s\n", asked ? "yes" : "no window");
            });
            RunLoop::main().addObserver(desktop, NSRunLoopCommonModes);
            NSSetUncaughtExceptionHandler(onUncaughtException);
            DispatchQueue::main()->async([] { NSException::raise("TestException", "raised before the window was closed"); });
            // The crash alert's loop never returns here: a program still running once the wait
            // is over says so and leaves as a survivor, which fails the test.
            std::signal(SIGALRM, [](int) {
                const char said[] = "still running after the close\n";
                (void)!::write(2, said, sizeof said - 1);
                ::_exit(0);
            });
            ::alarm(unsigned(waitCeiling()));
            RunLoop::main().run();
        },
        "asked to close: yes");
}

TEST(UIApplicationMain, AScriptRunsInTheWindowWithItsTapsAsClicks) {
    ASSERT_TRUE(WindowShell::displayAvailable()) << "run under xvfb-run";
    TemporaryDirectory dir;
    std::string path = (dir.path() / "script.txt").string();
    std::ofstream(path) << "tap text \"Connect\"\npress alert \"OK\"\nsnap window.png\nquit\n";
    UIApplicationOptions options;
    options.window = true;
    options.home = (dir.path() / "home").string();
    options.snapDirectory = dir.string();
    options.script = path;
    auto delegate = std::make_shared<ScriptedDelegate>();
    EXPECT_EQ(UIApplicationMain(options, delegate), 0);
    EXPECT_EQ(delegate->screen->events, (std::vector<std::string>{"tapped", "pressed OK"}));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "window.png"));
    EXPECT_EQ(UIApplication::sharedApplication().desktopOpener(), "") << "a script's addresses are only recorded";
    UIAlertView::discardAll();
    delegate->window()->close();
}

// Launches, then, once the main loop runs, notes who opens addresses and closes the window as
// a person would.
class ClosingDelegate : public ScriptedDelegate {
public:
    bool didFinishLaunchingWithOptions(UIApplication& application) override {
        DispatchQueue::main()->async([this] {
            opener = UIApplication::sharedApplication().desktopOpener();
            closeAsked = askWindowToClose("Stelvane");
        });
        return ScriptedDelegate::didFinishLaunchingWithOptions(application);
    }
    std::string opener;
    bool closeAsked = false;
};

TEST(UIApplicationMain, AtAWindowWithoutAScriptAddressesGoToTheDesktopsOpener) {
    ASSERT_TRUE(WindowShell::displayAvailable()) << "run under xvfb-run";
    TemporaryDirectory dir;
    UIApplicationOptions options;
    options.window = true;
    options.home = (dir.path() / "home").string();
    auto delegate = std::make_shared<ClosingDelegate>();
    EXPECT_EQ(UIApplicationMain(options, delegate), 0);
    EXPECT_TRUE(delegate->closeAsked);
    EXPECT_EQ(delegate->opener, "xdg-open");
    UIApplication::sharedApplication().setDesktopOpener("");
    delegate->window()->close();
}

// Closes the window once the main loop runs, and looks at the display while the program ends.
class WatchedClosingDelegate : public ScriptedDelegate {
public:
    bool didFinishLaunchingWithOptions(UIApplication& application) override {
        DispatchQueue::main()->async([this] {
            shownBeforeClosing = displayShowsWindow("Stelvane");
            closeAsked = askWindowToClose("Stelvane");
        });
        return ScriptedDelegate::didFinishLaunchingWithOptions(application);
    }
    void applicationWillTerminate(UIApplication&) override { shownWhileEnding = displayShowsWindow("Stelvane"); }
    bool shownBeforeClosing = false;
    bool closeAsked = false;
    std::optional<bool> shownWhileEnding;
};

// The window leaves the display as soon as the program takes the close: what the program
// still does on its way out (its will-terminate work, the work it waits for at the end) goes
// on unseen, instead of a window that stays up after a person closed it.
TEST(UIApplicationMain, AClosedWindowLeavesTheDisplayBeforeTheProgramEnds) {
    ASSERT_TRUE(WindowShell::displayAvailable()) << "run under xvfb-run";
    TemporaryDirectory dir;
    UIApplicationOptions options;
    options.window = true;
    options.home = (dir.path() / "home").string();
    auto delegate = std::make_shared<WatchedClosingDelegate>();
    EXPECT_EQ(UIApplicationMain(options, delegate), 0);
    EXPECT_TRUE(delegate->shownBeforeClosing);
    EXPECT_TRUE(delegate->closeAsked);
    EXPECT_EQ(delegate->shownWhileEnding, std::optional<bool>(false));
    UIApplication::sharedApplication().setDesktopOpener("");
    delegate->window()->close();
}

// Launches as the application does: the crash handlers go in first, showing what the last
// run left.
class CrashAwareDelegate : public ScriptedDelegate {
public:
    bool didFinishLaunchingWithOptions(UIApplication& application) override {
        installCrashHandlers();
        return ScriptedDelegate::didFinishLaunchingWithOptions(application);
    }
};

TEST(UIApplicationMain, ACrashRecordOfTheLastRunShowsItsAlertInTheWindowAndAScriptAnswersIt) {
    ASSERT_TRUE(WindowShell::displayAvailable()) << "run under xvfb-run";
    TemporaryDirectory dir;
    const auto caches = dir.path() / "home" / "Library" / "Caches";
    std::filesystem::create_directories(caches);
    std::ofstream(caches / "crash.record") << "Signal 11\n/usr/bin/stelvane(+0x1234) [0x5555]\n";
    const std::string script = (dir.path() / "script.txt").string();
    std::ofstream(script) << "wait idle\n"
                             "expect alert \"Unhandled exception\"\n"
                             "snap crash-record.png\n"
                             "press alert \"Continue\"\n"
                             "wait idle\n"
                             "snap answered.png\n"
                             "quit\n";
    UIApplicationOptions options;
    options.window = true;
    options.home = (dir.path() / "home").string();
    options.snapDirectory = (std::filesystem::path(STELVANE_BINARY_DIR) / "test-snaps").string();
    options.script = script;
    const long framesBefore = WindowShell::framesPresentedInProcess();
    const auto previousTerminate = std::get_terminate();
    auto delegate = std::make_shared<CrashAwareDelegate>();
    EXPECT_EQ(UIApplicationMain(options, delegate), 0);
    // The handlers went into this process: put the defaults back.
    NSSetUncaughtExceptionHandler(nullptr);
    std::set_terminate(previousTerminate);
    for (int signal : {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS}) std::signal(signal, SIG_DFL);

    EXPECT_GT(WindowShell::framesPresentedInProcess(), framesBefore + 1) << "frames were drawn while the alert waited";
    EXPECT_TRUE(UIAlertView::pendingAlerts().empty()) << "answered";
    EXPECT_FALSE(std::filesystem::exists(caches / "crash.record")) << "shown once";
    // What the display showed: the alert's dimmed backdrop over the screen, then the screen.
    auto shown = Bitmap::readPNG(options.snapDirectory + "/crash-record.png");
    auto after = Bitmap::readPNG(options.snapDirectory + "/answered.png");
    ASSERT_TRUE(shown && after);
    EXPECT_LT(int(shown->pixel(10, 700).r), int(after->pixel(10, 700).r)) << "dimmed under the alert";
    delegate->window()->close();
}

}  // namespace
