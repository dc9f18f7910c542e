/*
 * Checks how counted network activity turns into the application's indicator flag. Activity comes
 * from real operations posted to a fake bridge, which are not handed the manager, or from direct
 * changes to the count. The flag belongs to the shared UIApplication, so the fixture switches it
 * off around each case. Because showing and hiding may lag behind the count, the cases wait on the
 * run loop or move a test clock before reading the flag.
 */
#include <gtest/gtest.h>

#include "bridge/JSONRequestOperation.h"
#include "bridge/NetworkActivityIndicatorManager.h"
#include "platform/dispatch/TestClock.h"
#include "platform/ui/UIApplication.h"
#include "tests/bridge/Outcome.h"

namespace {

bool indicator() { return UIApplication::sharedApplication().isNetworkActivityIndicatorVisible(); }

class NetworkActivityIndicator : public testing::Test {
protected:
    void SetUp() override { UIApplication::sharedApplication().setNetworkActivityIndicatorVisible(false); }
    void TearDown() override { UIApplication::sharedApplication().setNetworkActivityIndicatorVisible(false); }
};

TEST_F(NetworkActivityIndicator, BackToBackOperationsKeepItOnAndItGoesOffAfterTheDelay) {
    // Time stands still while the replies travel, however slow the machine: only the gap the
    // test makes itself counts towards the hiding delay.
    TestClock clock;
    auto manager = NetworkActivityIndicatorManager::create();
    manager->setEnabled(true);
    FakeBridge bridge;
    bridge.setOverride(FakeBridge::Override{.delaySeconds = 0.05});

    // The second request starts from the first one's completion, as paging does.
    Outcome first, second;
    bool wentOff = false;
    auto next = operationInto(second, bridgePost(bridge.bridgeURL(), logOnCall));
    auto operation = JSONRequestOperation::JSONRequestOperationWithRequest(
        bridgePost(bridge.bridgeURL(), logOnCall),
        [&](const NSURLRequest&, const NSHTTPURLResponsePtr&, const Value&) {
            first.done = true;
            next->start();
        },
        nullptr);
    operation->start();
    ASSERT_TRUE(runUntil([&] {
        // Sampled at each check of the wait, because a flicker between the two requests would be
        // over by the time the second one finishes.
        if (first.done && !second.done && !indicator()) wentOff = true;
        return second.done;
    }));
    EXPECT_TRUE(first.done);
    EXPECT_FALSE(wentOff);
    EXPECT_TRUE(indicator());
    // The count is already back at zero while the indicator is still on: hiding waits for the
    // delay, not for the count alone.
    EXPECT_EQ(manager->activityCount(), 0);
    clock.advance(NetworkActivityIndicatorManager::hidingDelay * 0.9);
    EXPECT_TRUE(indicator());
    // 0.9 and 0.2 of the delay add up to 1.1, so this step crosses the limit that the previous one
    // stopped short of.
    clock.advance(NetworkActivityIndicatorManager::hidingDelay * 0.2);
    EXPECT_FALSE(indicator());
}

TEST_F(NetworkActivityIndicator, CountsStayAtZeroAndADisabledManagerLeavesTheIndicatorAlone) {
    auto manager = NetworkActivityIndicatorManager::create();
    // A decrement at zero is absorbed; a count of -1 would swallow the next increment.
    manager->decrementActivityCount();
    EXPECT_EQ(manager->activityCount(), 0);

    FakeBridge bridge;
    // The manager has not been enabled yet, so a whole request passes without moving its count or
    // the indicator.
    const Outcome outcome = run(bridgePost(bridge.bridgeURL(), logOnCall));
    ASSERT_TRUE(outcome.done);
    ASSERT_TRUE(runUntilIdle([&] { return bridge.answeredAll(); }));
    EXPECT_FALSE(indicator());
    EXPECT_EQ(manager->activityCount(), 0);

    manager->setEnabled(true);
    manager->incrementActivityCount();
    manager->incrementActivityCount();
    ASSERT_TRUE(runUntil([] { return indicator(); }));
    // Two activities are dropped in one step, and the indicator must still go off although no
    // decrement is called.
    manager->setActivityCount(0);
    ASSERT_TRUE(runUntil([] { return !indicator(); }));
    EXPECT_FALSE(manager->isNetworkActivityIndicatorVisible());
}

TEST_F(NetworkActivityIndicator, ObserversOfVisibilityHearEachCountedChangeBeforeAndAfter) {
    auto manager = NetworkActivityIndicatorManager::create();
    std::vector<std::string> heard;
    // The manager is not enabled in this case, so the visibility heard here follows the count, 0
    // to 1 and back to 0, and not the application's flag.
    const auto token = manager->addObserver([&](const std::string& keyPath, bool prior) {
        if (keyPath == "isNetworkActivityIndicatorVisible")
            heard.push_back(std::string(prior ? "before:" : "after:") + (manager->isNetworkActivityIndicatorVisible() ? "on" : "off"));
    });
    manager->incrementActivityCount();
    manager->decrementActivityCount();
    manager->setActivityCount(3);  // stored quietly
    EXPECT_EQ(heard, (std::vector<std::string>{"before:off", "after:on", "before:on", "after:off"}));

    manager->removeObserver(token);
    manager->decrementActivityCount();
    // The count goes from 3 to 2, yet the four entries from before stay as they were, since the
    // observer is gone.
    EXPECT_EQ(heard.size(), 4u);
    EXPECT_EQ(manager->activityCount(), 2);
}

}  // namespace
