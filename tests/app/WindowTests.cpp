// Runs under a virtual X server: the SDL window opens, clicks arrive through its input
// handling, and an idle window is not drawn again.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplicationMain.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/WindowShell.h"
#include "tests/app/ScriptedScreen.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/ui/UIDriver.h"

namespace {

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
    shell.pumpEvents(0.05);
    int frames = shell.framesPresented();
    shell.pumpEvents(0.05);
    shell.pumpEvents(0.05);
    EXPECT_EQ(shell.framesPresented(), frames) << "nothing changed, nothing drawn";
    shell.click({200, 125});
    EXPECT_EQ(taps, 1);
    shell.pumpEvents(0.05);
    EXPECT_GT(shell.framesPresented(), frames) << "the pressed button was drawn again";
    shell.click({600, 600});
    EXPECT_EQ(taps, 1);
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
    UIAlertView::discardAll();
    delegate->window()->close();
}

}  // namespace
