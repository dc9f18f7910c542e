// The build with its live output: the machine is told where to post, what it posts lands in
// the Build tab, and a device without an address to post to starts no build.

#include <gtest/gtest.h>

#include "foundation/Preferences.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/StringFormat.h"
#include "tests/Controller/VisualStudio/WorkspaceTesting.h"
#include "webserver/listener/Listener.h"

namespace {

using Strings = std::vector<std::string>;

// What the fake bridge's "Build" posts back: the second, chunked post is the last readable one.
const std::string finalOutput =
    "------ Build started: Project: Harbour.Core, Configuration: Debug Any CPU ------\r\n"
    "Harbour.Core -> C:\\src\\Harbour\\bin\\Debug\\Harbour.Core.dll\r\n"
    "========== Build: 1 succeeded, 0 failed, 0 up-to-date, 0 skipped ==========\r\n";

class BuildTest : public WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        port = unusedPort();
        Listener::singleton().start(port);
        Listener::setAddressSource([] { return std::string("127.0.0.1"); });
    }
    void TearDown() override {
        Listener::setAddressSource(nullptr);
        Listener::singleton().stop();
        WorkspaceTest::TearDown();
    }

    // Builds and waits until the machine's posts have all arrived and were shown.
    void buildAndWaitForOutput(UIDriver& driver, std::size_t builds) {
        workspace->buildCommands().build(true, "Build");
        ASSERT_TRUE(waitForCall(driver, "Build", builds));
        ASSERT_TRUE(runUntil([&] { return bridge.callbackPostsSent() >= 3 * builds; }));
        ASSERT_TRUE(runUntil([&] { return workspace->buildCommands().buildStatus()->text() == finalOutput; }))
            << workspace->buildCommands().buildStatus()->text();
        settle(driver);
    }

    std::uint16_t port = 0;
};

TEST_F(BuildTest, TheBuildTabShowsTheLatestReadablePostAndASecondBuildStartsClean) {
    UIDriver driver;
    showWorkspace(driver);
    openSolution(driver);
    buildAndWaitForOutput(driver, 1);
    EXPECT_EQ(parametersOf(calls("Build")[0]),
              (Strings{"", stringWithFormat("http://127.0.0.1:%d/buildstatus", {Value(port)}), "Build"}));
    // The last post was not UTF-8: the text before it stays.
    EXPECT_EQ(workspace->buildCommands().buildStatus()->text(), finalOutput);
    EXPECT_FALSE(workspace->buildCommands().buildStatus()->isEditable());
    ASSERT_EQ(workspace->multiTab()->tabPages().size(), 1u);
    EXPECT_EQ(workspace->multiTab()->tabPages()[0]->title(), "Build");

    // Another tab in front; the next build empties the output and brings its tab back.
    openProject(driver);
    workspace->openFile(row(0));
    ASSERT_TRUE(waitForCall(driver, "DownloadFileContent"));
    ASSERT_EQ(workspace->multiTab()->tabPages().size(), 2u);
    EXPECT_EQ(workspace->multiTab()->currentIndex(), 1u);
    workspace->buildCommands().build(true, "Build");
    EXPECT_EQ(workspace->buildCommands().buildStatus()->text(), "");
    // Not settled: the build's progress runs until the machine's posts arrive, in real time.
    EXPECT_TRUE(runUntil([&] { return workspace->multiTab()->currentIndex() == 0u; }));
    EXPECT_EQ(workspace->multiTab()->tabPages().size(), 2u);
    ASSERT_TRUE(runUntil([&] { return bridge.callbackPostsSent() >= 6 && workspace->buildCommands().buildStatus()->text() == finalOutput; }));
}

TEST_F(BuildTest, WithoutAnAddressToPostToNoBuildIsSent) {
    Listener::setAddressSource([] { return std::string("error"); });
    UIDriver driver;
    showWorkspace(driver);
    openSolution(driver);
    workspace->buildCommands().build(true, "Rebuild");
    settle(driver);
    EXPECT_TRUE(calls("Build").empty());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message,
              "This device has no IPv4 address the build output could be sent to; the build was not started.");
    EXPECT_EQ(workspace->multiTab()->tabPages().size(), 0u);
}

// Another program holds the listener's port: the person is told which port it is and where it
// is set, no build is asked for, and the port set there afterwards is the one the next build
// listens on.
TEST_F(BuildTest, APortTakenByAnotherProgramIsNamedWithWhereItIsSetAndTheNextBuildTakesTheNewOne) {
    Listener::singleton().stop();
    const int occupant = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(occupant, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(occupant, 1), 0);
    ::getsockname(occupant, reinterpret_cast<sockaddr*>(&address), &length);
    const int taken = ntohs(address.sin_port);
    NSUserDefaults::standardUserDefaults().setObject(Value(taken), "listenerPort");

    UIDriver driver;
    showWorkspace(driver);
    openSolution(driver);
    Preferences().setDebug(true);
    {
        ErrorLogCapture debugLog;
        workspace->buildCommands().build(true, "Build");
        settle(driver);
        // The debug log keeps the whole exception, where it was raised from with it.
        EXPECT_TRUE(debugLog.contains("Crash: ")) << "nothing in the debug log";
        EXPECT_TRUE(debugLog.contains("Address already in use"));
        EXPECT_TRUE(debugLog.contains("Stack Trace: "));
    }
    ::close(occupant);
    EXPECT_TRUE(calls("Build").empty());
    EXPECT_TRUE(workspace->multiTab()->tabPages().empty());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_TRUE(alerts()[0].isError);
    const std::string told = alerts()[0].message;
    for (const std::string& part : {stringWithFormat("port %d,", {Value(taken)}), std::string("the Incoming Port set in the Preferences"),
                                    std::string("Address already in use")})
        EXPECT_NE(told.find(part), std::string::npos) << part << " in: " << told;

    NSUserDefaults::standardUserDefaults().setObject(Value(port), "listenerPort");
    buildAndWaitForOutput(driver, 1);
    EXPECT_EQ(parametersOf(calls("Build")[0])[1], stringWithFormat("http://127.0.0.1:%d/buildstatus", {Value(port)}));
}

// The Build tab comes forward once the machine took the build: a build it refused, or whose call
// failed on the way, is told once and adds no tab, nor brings an earlier one forward.
TEST_F(BuildTest, AFailedBuildAddsNoTab) {
    struct Case {
        const char* name;
        FakeBridge::Override reply;
    };
    const std::vector<Case> cases = {
        {"refused without a word", {.body = R"({"Success": false, "Message": null, "Rows": null})", .times = 1}},
        {"refused in words", {.body = R"({"Success": false, "Message": "The solution is locked.", "Rows": []})", .times = 1}},
        {"the connection dropped", {.closeConnection = true, .times = 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIDriver driver;
        showWorkspace(driver);
        openSolution(driver);
        bridge.clearRequests();
        MessageHelper::recorder().clear();
        bridge.setOverrideFor(VisualStudioWorkspace::service, "Build", c.reply);
        workspace->buildCommands().build(true, "Build");
        ASSERT_TRUE(waitForCall(driver, "Build"));
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_TRUE(alerts()[0].isError);
        EXPECT_TRUE(workspace->multiTab()->tabPages().empty());
        UIAlertView::discardAll();

        // With the Build tab behind a source tab, a failed build leaves the source in front.
        buildAndWaitForOutput(driver, 2);
        openProject(driver);
        workspace->openFile(row(0));
        ASSERT_TRUE(waitForCall(driver, "DownloadFileContent"));
        ASSERT_EQ(workspace->multiTab()->currentIndex(), 1u);
        MessageHelper::recorder().clear();
        bridge.setOverrideFor(VisualStudioWorkspace::service, "Build", c.reply);
        workspace->buildCommands().build(true, "Build");
        ASSERT_TRUE(waitForCall(driver, "Build", 3));
        EXPECT_EQ(alerts().size(), 1u);
        EXPECT_EQ(workspace->multiTab()->tabPages().size(), 2u);
        EXPECT_EQ(workspace->multiTab()->currentIndex(), 1u);
        UIAlertView::discardAll();
    }
}

// What a taken build says is the first value of the reply when it is a text with something to
// read; otherwise that the operation completed.
TEST_F(BuildTest, TheBuildsAnswerIsReadOnlyFromAText) {
    struct Case {
        const char* rows;
        const char* told;
    };
    const char* const completed = "Operation Completed Successfully.";
    const std::vector<Case> cases = {
        {R"(["Build started."])", "Build started."},
        {R"([["Build started."]])", completed},
        {R"([{"Text": "Build started."}])", completed},
        {R"([12345])", completed},
        {R"([null])", completed},
        {R"([])", completed},
        {"null", completed},
        {R"([" \u00a0\u3000 "])", completed},
    };
    UIDriver driver;
    showWorkspace(driver);
    openSolution(driver);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        MessageHelper::recorder().clear();
        const std::size_t builds = calls("Build").size();
        bridge.setOverrideFor(VisualStudioWorkspace::service, "Build",
                              {.body = std::string(R"({"Success": true, "Message": null, "Rows": )") + c.rows + "}", .times = 1});
        workspace->buildCommands().build(true, "Build");
        ASSERT_TRUE(waitForCall(driver, "Build", builds + 1));
        ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_FALSE(alerts()[0].isError);
        EXPECT_EQ(alerts()[0].message, c.told);
        EXPECT_EQ(workspace->multiTab()->tabPages().size(), 1u);
        UIAlertView::discardAll();
    }
}

TEST_F(BuildTest, ChoosingAConfigurationActivatesItsConfigAndPlatform) {
    UIDriver driver;
    showWorkspace(driver);
    openSolution(driver);
    workspace->buildCommands().activateBuildConfig("Release", "x64");
    ASSERT_TRUE(waitForCall(driver, "ActivateConfig"));
    EXPECT_EQ(parametersOf(calls("ActivateConfig")[0]), (Strings{"Release", "x64"}));
}

}  // namespace
