// Addresses opened at a window go to the desktop's opener: started without a shell and not
// waited for, its end collected so no zombie stays; one that cannot start answers NO.

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/ErrorLog.h"
#include "platform/ui/UIApplication.h"
#include "tests/support/FileText.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// An opener standing in for xdg-open: it writes down the arguments it was given and its
// process id, then stays until the test lets it go (two minutes at most).
class FakeOpener {
public:
    FakeOpener() {
        const std::string dir = folder_.string();
        std::ofstream(path()) << "#!/bin/sh\n"
                                 "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > '" << dir << "/arguments.tmp'\n"
                                 "mv '" << dir << "/arguments.tmp' '" << dir << "/arguments'\n"
                                 "echo $$ > '" << dir << "/pid.tmp' && mv '" << dir << "/pid.tmp' '" << dir << "/pid'\n"
                                 "i=0\n"
                                 "while [ ! -e '" << dir << "/go' ] && [ $i -lt 2400 ]; do sleep 0.05; i=$((i + 1)); done\n"
                                 "touch '" << dir << "/finished'\n";
        std::filesystem::permissions(path(), std::filesystem::perms::owner_all);
    }
    ~FakeOpener() { letGo(); }

    std::string path() const { return (folder_.path() / "opener").string(); }
    bool started() const { return std::filesystem::exists(folder_.path() / "pid"); }
    std::string arguments() const { return fileText(folder_.path() / "arguments"); }
    pid_t pid() const { return pid_t(std::stol(fileText(folder_.path() / "pid"))); }
    bool finished() const { return std::filesystem::exists(folder_.path() / "finished"); }
    void letGo() const { std::ofstream(folder_.path() / "go") << ""; }
    const std::filesystem::path& folder() const { return folder_.path(); }

private:
    TemporaryDirectory folder_;
};

// No process of that id is left, not even one waiting to be collected.
bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

TEST(DesktopOpener, WebAndMailAddressesGoToTheOpenerWhichIsNotWaitedForAndIsCollectedWhenItEnds) {
    const std::vector<std::string> addresses = {
        "http://stelvane.example.com/main/Products/Stelvane/Downloads/latest/Stelvane%20User%20Guide.pdf",
        // What a shell would act on arrives as it is, in one argument.
        "https://example.org/a b?x=1&y=$(touch pwned);touch pwned2",
        "mailto:support@stelvane.example.com",
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        UIDriver driver;
        FakeOpener opener;
        UIApplication& app = UIApplication::sharedApplication();
        app.setDesktopOpener(opener.path());
        ASSERT_TRUE(app.openURL(address));
        EXPECT_EQ(driver.openedURLs(), std::vector<std::string>{address}) << "recorded as well";
        ASSERT_TRUE(runUntil([&] { return opener.started(); }));
        EXPECT_FALSE(opener.finished()) << "openURL answered while the opener still runs";
        EXPECT_EQ(opener.arguments(), address + "\n");
        const pid_t pid = opener.pid();
        opener.letGo();
        EXPECT_TRUE(runUntil([&] { return processGone(pid); })) << "the ended opener was collected";
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
        EXPECT_FALSE(std::filesystem::exists(opener.folder() / "pwned"));
    }
}

// An opener that cannot start answers NO for the addresses it would take; the others never
// reach it, so they answer as before: recorded, or refused for a scheme nothing opens.
TEST(DesktopOpener, AnOpenerThatCannotStartAnswersNoOnlyForTheAddressesItTakes) {
    TemporaryDirectory folder;
    const std::string notExecutable = (folder.path() / "opener").string();
    std::ofstream(notExecutable) << "#!/bin/sh\n";
    struct Case {
        const char* address;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.org/help", false},
        {"HTTP://example.org/help", false},
        {"mailto:someone@example.org", false},
        {"itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=1", true},
        {"tel:+15551234567", true},
        {"cydia://nothing", false},
        {"no scheme", false},
    };
    for (const std::string& opener : {std::string("/nonexistent/xdg-open"), notExecutable}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(opener + " " + c.address);
            UIDriver driver;
            ErrorLogCapture log;
            UIApplication::sharedApplication().setDesktopOpener(opener);
            EXPECT_EQ(UIApplication::sharedApplication().openURL(c.address), c.opened);
            EXPECT_EQ(driver.openedURLs().size(), c.opened ? 1u : 0u);
        }
    }
}

}  // namespace
