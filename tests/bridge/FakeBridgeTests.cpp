// The fake bridge's own behaviour that roads rely on: a reply held back until another call.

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

}  // namespace
