/*
 * Runs small text scripts against a headless application and checks the exit code, the error text
 * and the events the screen recorded. The fixture's run() writes the script into a temporary
 * directory, parses a command line naming it and hands control to UIApplicationMain, which
 * launches the delegate's window. The screen exists only after that launch, so tests read
 * delegate->screen after run() or from inside a running command. The last two tests need no
 * application and check argument parsing and word splitting alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplicationMain.h"
#include "tests/app/ScriptedScreen.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

class ScriptedRun : public ::testing::Test {
protected:
    // Undoes process-wide state, because some tests end with the alert still pending and the next
    // one must start without it. The window is null if the launch never got as far as creating it.
    void TearDown() override {
        UIAlertView::discardAll();
        if (delegate->window()) delegate->window()->close();
        UIApplication::sharedApplication().reset();
    }
    int run(const std::string& script, std::vector<std::string> extra = {}) {
        std::string path = (dir.path() / "script.txt").string();
        // The unnamed stream closes at the end of this statement, so the whole script is on disk
        // before the run opens it.
        std::ofstream(path) << script;
        std::vector<std::string> args = {"--headless", "--home", (dir.path() / "home").string(), "--snap",
                                         (dir.path() / "snaps").string(), "--script", path};
        args.insert(args.end(), extra.begin(), extra.end());
        UIApplicationOptions options;
        std::string error;
        // A fatal ASSERT needs a function returning void, so a refused command line is recorded
        // here with its message.
        EXPECT_TRUE(UIApplicationOptions::parse(args, &options, &error)) << error;
        return UIApplicationMain(options, delegate);
    }
    TemporaryDirectory dir;
    std::shared_ptr<ScriptedDelegate> delegate = std::make_shared<ScriptedDelegate>();
};

TEST_F(ScriptedRun, AThreeLineScriptTapsAnswersTheAlertAndSnaps) {
    EXPECT_EQ(run("tap text \"Connect\"\npress alert \"OK\"\nsnap done.png\n"), 0);
    EXPECT_EQ(delegate->screen->events, (std::vector<std::string>{"tapped", "pressed OK"}));
    EXPECT_TRUE(UIAlertView::pendingAlerts().empty());
    // The bare name in the script lands under the --snap directory; file_size throws if nothing
    // was written there.
    EXPECT_TRUE(std::filesystem::file_size(dir.path() / "snaps" / "done.png") > 1000);
}

TEST_F(ScriptedRun, AFailingLineStopsTheRunWithItsNumber) {
    testing::internal::CaptureStderr();
    int code = run("# a comment\n\ntap text \"Connect\"\npress alert \"Cancel\"\ntap text \"Connect\"\n");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("line 4"), std::string::npos) << err;
    EXPECT_NE(err.find("no button \"Cancel\""), std::string::npos) << err;
    EXPECT_EQ(delegate->screen->events, (std::vector<std::string>{"tapped"}));
}

TEST_F(ScriptedRun, ATapOnCoveredTextFailsLikeAFingerWould) {
    testing::internal::CaptureStderr();
    int code = run("tap text \"Connect\"\ntap text \"Connect\"\n");  // the alert covers the button
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    EXPECT_NE(err.find("over it"), std::string::npos) << err;
}

// A command the application adds gets the line's words; what it started is over before the
// next line; its refusal stops the run like any failing line.
TEST_F(ScriptedRun, AnApplicationsOwnCommandRunsWithItsWordsAndSettles) {
    ScriptRunner::addCommand("shout", [this](const std::vector<std::string>& words, std::string* error) {
        // words[0] is the command's own name, so the first script line yields "shout|a|b c", while
        // a bare "shout" has size 1 and is refused.
        if (words.size() < 2) {
            *error = "usage: shout WORDS";
            return false;
        }
        std::string said = words[0];
        for (std::size_t i = 1; i < words.size(); ++i) said += "|" + words[i];
        delegate->screen->events.push_back(said);
        // Queued rather than run at once, so "settled" comes before "tapped" only if the runner
        // drains the main queue between lines.
        DispatchQueue::main()->async([this] { delegate->screen->events.push_back("settled"); });
        return true;
    });
    testing::internal::CaptureStderr();
    int code = run("shout a \"b c\"\ntap text \"Connect\"\npress alert \"OK\"\nshout\n");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("line 4: usage: shout WORDS"), std::string::npos) << err;
    EXPECT_EQ(delegate->screen->events, (std::vector<std::string>{"shout|a|b c", "settled", "tapped", "pressed OK"}));
}

// An action no control sends reaches the screen up the responder chain of what is shown;
// what the program opened is read from the record.
TEST_F(ScriptedRun, SendReachesTheScreenAndExpectOpenedReadsTheRecord) {
    testing::internal::CaptureStderr();
    // The first expect passes because onHelp: opened that address; the second supplies the failing
    // exit code.
    int code = run("send \"onHelp:\"\nexpect opened \"https://example.org/help\"\nexpect opened \"https://example.org/other\"\n");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("line 3: \"https://example.org/other\" was not opened; opened: \"https://example.org/help\""),
              std::string::npos)
        << err;
    EXPECT_EQ(delegate->screen->events, (std::vector<std::string>{"help"}));
}

TEST_F(ScriptedRun, SendFailsWhenNothingShownAnswersTheAction) {
    testing::internal::CaptureStderr();
    int code = run("send \"onSave:\"\n");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("line 1: nothing on screen answers \"onSave:\""), std::string::npos) << err;
}

TEST(UIApplicationOptions, ArgumentsAreCheckedBeforeAnythingRuns) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        const char* message;
    };
    const Case cases[] = {
        {{}, true, ""},
        {{"--device", "iphone-notch", "--window", "--snap", "s"}, true, ""},
        {{"--device", "watch"}, false, "unknown device"},
        {{"--device"}, false, "needs a value"},
        {{"--window", "--headless"}, false, "exclude"},
        {{"--scrpt", "x"}, false, "unknown argument"},
    };
    for (const Case& c : cases) {
        UIApplicationOptions options;
        std::string error;
        EXPECT_EQ(UIApplicationOptions::parse(c.args, &options, &error), c.ok) << c.message;
        // Accepted rows have an empty message, and find("") returns 0, so they pass whatever error
        // holds.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(ScriptRunner, SplitsWordsWithQuotesAndEscapes) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
        bool ok;
    };
    // C++ escapes are removed first: the second row reaches tokenize as type "say \"hi\"\n", with
    // the backslashes still there for it to decode. An unclosed quote is refused, while "" counts
    // as an empty word.
    const Case cases[] = {
        {"tap text \"Bridges\"", {"tap", "text", "Bridges"}, true},
        {"type \"say \\\"hi\\\"\\n\"", {"type", "say \"hi\"\n"}, true},
        {"wait text \"a\\r\\nb\\tc\"", {"wait", "text", "a\r\nb\tc"}, true},
        {"  wait   idle  ", {"wait", "idle"}, true},
        {"press alert \"OK", {}, false},
        {"type \"\"", {"type", ""}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        std::string error;
        EXPECT_EQ(ScriptRunner::tokenize(c.line, &words, &error), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(words, c.words) << c.line;
        }
    }
}

}  // namespace
