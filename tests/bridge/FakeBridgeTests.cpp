// The fake bridge's own behaviour that roads and tests rely on: a reply held back until another
// call or until the test lets it go, calls tried again that get another answer than the first,
// and texts too large for a fixture file.

#include <fstream>

#include <gtest/gtest.h>

#include "tests/bridge/Outcome.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

const std::string heldCall = R"({"Type":"Script","Method":"Execute","Parameters":["SELECT 2"]})";
const std::string otherCall = R"({"Type":"Script","Method":"Execute","Parameters":["SELECT 1"]})";
const std::string releaseCall = R"({"Type":"Connection","Method":"GetToken","Parameters":[]})";

// A statement whose reply waits for a log-on, and a log-on.
void writeFixtures(const TemporaryDirectory& folder) {
    std::ofstream(folder.path() / "held.json") << R"([
        {"Endpoint": "Bridge", "Type": "Script", "Method": "Execute", "Parameters": ["SELECT 2"],
         "HoldUntil": {"Type": "Connection", "Method": "GetToken"},
         "Reply": {"Success": true, "Message": "held", "Rows": []}},
        {"Endpoint": "Bridge", "Type": "Script", "Method": "Execute", "Reply": {"Success": true, "Message": "at once", "Rows": []}},
        {"Endpoint": "Bridge", "Type": "Connection", "Method": "GetToken", "Reply": {"Success": true, "Message": null, "Rows": ["t"]}}
    ])";
}

TEST(FakeBridge, AHeldReplyGoesOutOnTheCallItWaitsForOrWhenTheBridgeStops) {
    TemporaryDirectory fixtures;
    writeFixtures(fixtures);
    {
        FakeBridge bridge(FakeBridge::Options{.fixturesDirectory = fixtures.string()});
        Outcome held;
        auto operation = operationInto(held, bridgePost(bridge.bridgeURL(), heldCall, 60));
        operation->start();
        ASSERT_TRUE(runUntil([&] { return bridge.requestCount() == 1; }));
        // Another call of the same method comes and goes; the held one stays unanswered.
        EXPECT_EQ(run(bridgePost(bridge.bridgeURL(), otherCall)).JSON["Message"], Value("at once"));
        EXPECT_FALSE(held.done);
        EXPECT_FALSE(bridge.answeredAll());
        EXPECT_EQ(run(bridgePost(bridge.bridgeURL(), releaseCall)).JSON["Rows"], Value(Array{"t"}));
        ASSERT_TRUE(runUntil([&] { return held.done; }));
        EXPECT_TRUE(held.succeeded);
        EXPECT_EQ(held.JSON["Message"], Value("held"));
    }
    // Never released: a bridge that stops lets it go rather than wait.
    Outcome held;
    JSONRequestOperationPtr operation;
    {
        FakeBridge bridge(FakeBridge::Options{.fixturesDirectory = fixtures.string()});
        operation = operationInto(held, bridgePost(bridge.bridgeURL(), heldCall, 60));
        operation->start();
        ASSERT_TRUE(runUntil([&] { return bridge.requestCount() == 1; }));
    }
    EXPECT_TRUE(runUntil([&] { return held.done; }));
}

// Replies the test holds go out when it releases them, and so do later ones, until it holds
// again: a client that waits less than that times out on its own.
TEST(FakeBridge, RepliesTheTestHoldsGoOutWhenItReleasesThemUntilItHoldsAgain) {
    FakeBridge bridge;
    bridge.setOverride(FakeBridge::Override{.held = true});
    Outcome held;
    auto operation = operationInto(held, bridgePost(bridge.bridgeURL(), logOnCall));
    operation->start();
    ASSERT_TRUE(runUntil([&] { return bridge.requestCount() == 1; }));
    EXPECT_FALSE(bridge.answeredAll());
    bridge.releaseHeld();
    ASSERT_TRUE(runUntil([&] { return held.done; }));
    EXPECT_TRUE(held.succeeded);
    EXPECT_TRUE(run(bridgePost(bridge.bridgeURL(), logOnCall)).succeeded) << "released, the override holds no more";

    bridge.setOverride(FakeBridge::Override{.held = true});
    const Outcome timedOut = run(bridgePost(bridge.bridgeURL(), logOnCall, 0.5));
    ASSERT_TRUE(timedOut.error);
    EXPECT_EQ(timedOut.error->code(), NSURLErrorTimedOut);
    ASSERT_TRUE(runUntil([&] { return bridge.requestCount() == 3; }));
    EXPECT_FALSE(bridge.answeredAll());
}

// A statement answered three ways the first time it comes, each time tried again afterwards:
// one held until it is tried again (a client that waits less has given up by then), one
// answered with text that is no JSON, one refused; every retry gets the next fixture's answer.
TEST(FakeBridge, AFixtureForTheFirstCallsAloneLetsACallTriedAgainGetTheNextAnswer) {
    TemporaryDirectory fixtures;
    std::ofstream(fixtures.path() / "once.json") << R"([
        {"Endpoint": "Bridge", "Type": "Script", "Method": "Execute", "Parameters": ["SELECT 'silent'"], "Times": 1,
         "HoldUntil": {"Type": "Script", "Method": "Execute"}, "Reply": {"Success": true, "Message": "too late", "Rows": []}},
        {"Endpoint": "Bridge", "Type": "Script", "Method": "Execute", "Parameters": ["SELECT 'junk'"], "Times": 1,
         "ReplyText": "<html>Bad Gateway</html>"},
        {"Endpoint": "Bridge", "Type": "Script", "Method": "Execute", "Parameters": ["SELECT 'refused'"], "Times": 1,
         "Reply": {"Success": false, "Message": null, "Rows": []}},
        {"Endpoint": "Bridge", "Type": "Script", "Method": "Execute", "Reply": {"Success": true, "Message": "answered", "Rows": []}}
    ])";
    FakeBridge bridge(FakeBridge::Options{.fixturesDirectory = fixtures.string()});
    const auto call = [](const std::string& statement) {
        return R"({"Type":"Script","Method":"Execute","Parameters":[")" + statement + R"("]})";
    };

    const Outcome silent = run(bridgePost(bridge.bridgeURL(), call("SELECT 'silent'"), 0.5));
    ASSERT_TRUE(silent.error);
    EXPECT_EQ(silent.error->code(), NSURLErrorTimedOut);
    // A busy machine may hand the server the call only after the client gave up on it.
    ASSERT_TRUE(runUntil([&] { return bridge.requestCount() == 1; }));
    EXPECT_FALSE(bridge.answeredAll()) << "still held when the client gave up";
    EXPECT_EQ(run(bridgePost(bridge.bridgeURL(), call("SELECT 'silent'"))).JSON["Message"], Value("answered"));
    EXPECT_TRUE(runUntil([&] { return bridge.answeredAll(); })) << "the retry lets the first one go";

    const Outcome junk = run(bridgePost(bridge.bridgeURL(), call("SELECT 'junk'")));
    ASSERT_TRUE(junk.error);
    EXPECT_EQ(junk.error->localizedDescription(), "The data couldn\u2019t be read because it isn\u2019t in the correct format.");
    EXPECT_EQ(run(bridgePost(bridge.bridgeURL(), call("SELECT 'junk'"))).JSON["Message"], Value("answered"));

    EXPECT_EQ(run(bridgePost(bridge.bridgeURL(), call("SELECT 'refused'"))).JSON["Success"], Value(false));
    EXPECT_EQ(run(bridgePost(bridge.bridgeURL(), call("SELECT 'refused'"))).JSON["Message"], Value("answered"));
    EXPECT_EQ(bridge.requestCount(), 6u);
}

// Each text of the reply that is the marker, wherever it stands, becomes the text repeated; other
// texts stay as they are.
TEST(FakeBridge, AFixtureRepeatsATextTooLargeForItsFile) {
    TemporaryDirectory fixtures;
    std::ofstream(fixtures.path() / "large.json") << R"([
        {"Endpoint": "Bridge", "Type": "Table", "Method": "GetSqlDataTypes",
         "Repeat": {"Marker": "@@type@@", "Text": "Mx", "Times": 300000},
         "Reply": {"Success": true, "Message": "@@type@@!", "Rows": ["@@type@@", "int", {"Name": "@@type@@"}]}}
    ])";
    FakeBridge bridge(FakeBridge::Options{.fixturesDirectory = fixtures.string()});
    const Outcome reply = run(bridgePost(bridge.bridgeURL(), R"({"Type":"Table","Method":"GetSqlDataTypes","Parameters":[]})"));
    std::string large;
    for (int i = 0; i < 300000; ++i) large += "Mx";
    EXPECT_EQ(reply.JSON["Rows"][0], Value(large));
    EXPECT_EQ(reply.JSON["Rows"][1], Value("int"));
    EXPECT_EQ(reply.JSON["Rows"][2]["Name"], Value(large));
    EXPECT_EQ(reply.JSON["Message"], Value("@@type@@!"));
}

}  // namespace
