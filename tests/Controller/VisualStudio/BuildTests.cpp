// The build with its live output: the machine is told where to post, the Build tab is in front
// before it answers, what it posts lands there (and its refusal's words, when it refuses), and a
// device without an address to post to starts no build.

#include <gtest/gtest.h>

#include "bridge/BridgeCaller.h"
#include "foundation/Preferences.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/StringFormat.h"
#include "platform/net/NSURLConnection.h"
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
    void buildAndWaitForOutput(UIDriver& driver) {
        const std::size_t builds = calls("Build").size();
        const std::size_t posts = bridge.callbackPostsSent();
        workspace->buildCommands().build(true, "Build");
        ASSERT_TRUE(waitForCall(driver, "Build", builds + 1));
        ASSERT_TRUE(runUntil([&] { return bridge.callbackPostsSent() >= posts + 3; }));
        ASSERT_TRUE(runUntil([&] { return workspace->buildCommands().buildStatus()->text() == finalOutput; }))
            << workspace->buildCommands().buildStatus()->text();
        settle(driver);
    }

    // Posts the text to the URL as the machine does while it builds; returns once it was taken.
    static void postOutput(const std::string& url, const std::string& text) {
        NSURLRequest request(*NSURL::URLWithString(url));
        request.setHTTPMethod("POST");
        request.setHTTPBody(Bytes(text.begin(), text.end()));
        std::optional<std::string> answer;
        NSURLConnection::sendAsynchronousRequest(request, DispatchQueue::main(),
                                                 [&answer](const NSURLResponsePtr&, const Bytes& data, const std::optional<NSError>& error) {
                                                     answer = error ? error->localizedDescription() : std::string(data.begin(), data.end());
                                                 });
        ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, "Received");
    }

    std::uint16_t port = 0;
};

TEST_F(BuildTest, TheBuildTabShowsTheLatestReadablePostAndASecondBuildStartsClean) {
    UIDriver driver;
    showWorkspace(driver);
    openSolution(driver);
    buildAndWaitForOutput(driver);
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
    EXPECT_EQ(workspace->multiTab()->currentIndex(), 0u);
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
    buildAndWaitForOutput(driver);
    EXPECT_EQ(parametersOf(calls("Build")[0])[1], stringWithFormat("http://127.0.0.1:%d/buildstatus", {Value(port)}));
}

// The machine may answer "Build" only once the build is over: the Build tab is in front, over a
// source tab, as soon as the build is asked for, and what the machine posts meanwhile shows in
// it while the call is still open.
TEST_F(BuildTest, TheBuildTabIsInFrontAndShowsTheOutputBeforeTheMachineAnswers) {
    UIDriver driver;
    openFirstFile(driver);
    // Under this token the machine holds its answer until a configuration is activated.
    BridgeCaller::setAppToken("vs-long-build");
    workspace->buildCommands().build(true, "Build");
    ASSERT_EQ(workspace->multiTab()->tabPages().size(), 2u);
    EXPECT_EQ(workspace->multiTab()->tabPages()[1]->tabpageController(), workspace->buildCommands().buildViewController());
    EXPECT_EQ(workspace->multiTab()->tabPages()[1]->title(), "Build");
    // A tab added is selected a moment later.
    clock_->advance(1);
    EXPECT_EQ(workspace->multiTab()->currentIndex(), 1u);

    ASSERT_TRUE(runUntil([&] { return calls("Build").size() == 1; }));
    const std::string output = "------ Build started: Project: Harbour.Core, Configuration: Debug Any CPU ------\r\n";
    postOutput(parametersOf(calls("Build")[0])[1], output);
    ASSERT_TRUE(runUntil([&] { return workspace->buildCommands().buildStatus()->text() == output; }));
    EXPECT_GT(workspace->hudCount(), 0u) << "the build's call is still open";
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(workspace->multiTab()->currentIndex(), 1u);

    // The machine answers at last.
    workspace->buildCommands().activateBuildConfig("Release", "x64");
    ASSERT_TRUE(runUntil([&] { return workspace->hudCount() == 0 && alerts().size() == 2; }));
    std::vector<std::string> told;
    for (const auto& alert : alerts()) told.push_back(alert.message);
    EXPECT_NE(std::find(told.begin(), told.end(), "Build succeeded."), told.end());
    EXPECT_EQ(workspace->buildCommands().buildStatus()->text(), output);
    EXPECT_EQ(workspace->multiTab()->currentIndex(), 1u);
}

// A build the machine refused, or whose call failed on the way, leaves its tab in front saying
// so in words, never empty: those the alert told, or for a reply that could not be read (its
// alert names what was wrong in it) that it could not be read. The first build adds the tab; a
// later one brings it forward over a source tab and replaces the earlier output with the words.
TEST_F(BuildTest, ARefusedOrFailedBuildSaysSoInItsTab) {
    const char* const unread = "The server's reply is malformed and could not be read.";
    struct Case {
        const char* name;
        const char* picture;
        FakeBridge::Override reply;
        const char* words;  // nullptr: what the alert told
    };
    const std::vector<Case> cases = {
        {"refused without a word", "refused-without-a-word", {.body = R"({"Success": false, "Message": null, "Rows": null})", .times = 1},
         "The bridge could not complete the request and gave no reason."},
        {"refused in words", "refused", {.body = R"({"Success": false, "Message": "The solution is locked.", "Rows": []})", .times = 1},
         "The solution is locked."},
        {"the connection dropped", "dropped", {.closeConnection = true, .times = 1}, nullptr},
        {"an answer that is no JSON", "no-json", {.body = "<html>Bad Gateway", .times = 1}, nullptr},
        {"a reply that cannot be read", "unread", {.body = R"({"Success": "yes", "Message": null, "Rows": []})", .times = 1}, unread},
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
        const std::string words = c.words ? c.words : alerts()[0].message;
        if (c.words != unread) {
            EXPECT_EQ(alerts()[0].message, words);
        }
        ASSERT_EQ(workspace->multiTab()->tabPages().size(), 1u);
        EXPECT_EQ(workspace->multiTab()->tabPages()[0]->title(), "Build");
        EXPECT_EQ(workspace->buildCommands().buildStatus()->text(), words);
        UIAlertView::discardAll();
        driver.snap(std::string("build-") + c.picture + ".png");

        // With the output of a build taken behind a source tab.
        buildAndWaitForOutput(driver);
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
        EXPECT_EQ(workspace->multiTab()->currentIndex(), 0u);
        EXPECT_EQ(workspace->buildCommands().buildStatus()->text(), words);
        UIAlertView::discardAll();
    }
}

// A build's refusal that comes only after a newer build was started belongs to no tab any more:
// the alert tells it, and the Build tab keeps the newer build's output.
TEST_F(BuildTest, AnOlderBuildsLateRefusalLeavesTheNewerBuildsOutput) {
    UIDriver driver;
    showWorkspace(driver);
    openSolution(driver);
    bridge.setOverrideFor(VisualStudioWorkspace::service, "Build",
                          {.held = true, .body = R"({"Success": false, "Message": "The solution is locked.", "Rows": []})", .times = 1});
    workspace->buildCommands().build(true, "Build");
    ASSERT_TRUE(runUntil([&] { return calls("Build").size() == 1; }));

    const std::size_t posts = bridge.callbackPostsSent();
    workspace->buildCommands().build(true, "Build");
    // The newer build is taken, and all it posted shows.
    ASSERT_TRUE(runUntil([&] {
        return !alerts().empty() && bridge.callbackPostsSent() >= posts + 3 &&
               workspace->buildCommands().buildStatus()->text() == finalOutput;
    }));
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_FALSE(alerts()[0].isError);

    bridge.releaseHeld();
    ASSERT_TRUE(runUntil([&] { return workspace->hudCount() == 0 && alerts().size() == 2; }));
    settle(driver);
    EXPECT_EQ(alerts()[1].message, "The solution is locked.");
    EXPECT_EQ(workspace->buildCommands().buildStatus()->text(), finalOutput);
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
