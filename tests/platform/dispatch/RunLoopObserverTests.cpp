// Observers of a run loop's activities and sources it asks for input.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/RunLoopObserver.h"

namespace {

std::string name(RunLoopActivity activity) {
    switch (activity) {
    case RunLoopEntry: return "entry";
    case RunLoopBeforeTimers: return "timers";
    case RunLoopBeforeSources: return "sources";
    case RunLoopBeforeWaiting: return "waiting";
    case RunLoopAfterWaiting: return "woke";
    case RunLoopExit: return "exit";
    default: return "?";
    }
}

// Records what it hears, prefixed with a tag.
struct Recorder {
    std::vector<std::string> heard;
    RunLoopObserverPtr observe(const std::string& tag, unsigned activities = RunLoopAllActivities, bool repeats = true,
                               int order = 0) {
        return RunLoopObserver::make(activities, repeats, order, [this, tag](RunLoopObserver&, RunLoopActivity a) {
            heard.push_back(tag + name(a));
        });
    }
};

// A source that has input on its third ask.
class CountingSource : public RunLoopSource {
public:
    explicit CountingSource(std::optional<double> poll) : poll_(poll) {}
    bool perform() override { return ++asked == 3; }
    std::optional<double> pollInterval() const override { return poll_; }
    int asked = 0;

private:
    std::optional<double> poll_;
};

TEST(RunLoopObserver, HearsEachActivityOfARunInOrderAlsoOfANestedRun) {
    Recorder recorder;
    auto observer = recorder.observe("");
    RunLoop::main().addObserver(observer, NSRunLoopCommonModes);
    // Taken off however the test ends: a later test's run must not call into this recorder.
    struct Removal {
        RunLoopObserverPtr observer;
        ~Removal() { RunLoop::main().removeObserver(observer, NSRunLoopCommonModes); }
    } removal{observer};
    // A run that finds work: no wait.
    DispatchQueue::main()->async([] {});
    EXPECT_TRUE(RunLoop::main().runMode(NSDefaultRunLoopMode, 1));
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"entry", "timers", "sources", "exit"}));

    // A run that waits, is woken by a block from another pass, and runs a nested run inside it.
    // The wake-up is set when the run is about to wait, not before the run: on a busy machine
    // the run could otherwise reach its wait after the block was already due, and not wait.
    recorder.heard.clear();
    auto wakeUp = RunLoopObserver::make(RunLoopBeforeWaiting, false, 0, [](RunLoopObserver&, RunLoopActivity) {
        DispatchQueue::main()->after(0.05, [] { RunLoop::main().runMode(UITrackingRunLoopMode, 0); });
    });
    RunLoop::main().addObserver(wakeUp, NSDefaultRunLoopMode);
    while (!RunLoop::main().runMode(NSDefaultRunLoopMode, 5)) {
    }
    RunLoop::main().removeObserver(wakeUp, NSDefaultRunLoopMode);
    const std::vector<std::string> nested{"entry", "timers", "sources", "exit"};
    auto at = std::search(recorder.heard.begin(), recorder.heard.end(), nested.begin(), nested.end());
    ASSERT_NE(at, recorder.heard.end()) << ::testing::PrintToString(recorder.heard);
    EXPECT_EQ(recorder.heard.front(), "entry");
    EXPECT_EQ(recorder.heard.back(), "exit");
    const auto waiting = std::find(recorder.heard.begin(), recorder.heard.end(), "waiting");
    ASSERT_NE(waiting, recorder.heard.end());
    EXPECT_EQ(*(waiting + 1), "woke");
    EXPECT_LT(waiting, at) << "the nested run comes after the wake-up";
}

TEST(RunLoopObserver, IsCalledInItsModesByOrderAndOnceWhenItDoesNotRepeat) {
    struct Case {
        const char* addedIn;
        const char* runIn;
        bool heard;
    };
    const Case cases[] = {
        {NSRunLoopCommonModes, NSDefaultRunLoopMode, true},
        {NSRunLoopCommonModes, UITrackingRunLoopMode, true},
        {NSRunLoopCommonModes, "CustomMode", false},
        {UITrackingRunLoopMode, NSDefaultRunLoopMode, false},
        {"CustomMode", "CustomMode", true},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        auto observer = recorder.observe("", RunLoopEntry);
        RunLoop::main().addObserver(observer, c.addedIn);
        RunLoop::main().runMode(c.runIn, 0);
        EXPECT_EQ(!recorder.heard.empty(), c.heard) << c.addedIn << " run in " << c.runIn;
        RunLoop::main().removeObserver(observer, c.addedIn);
    }

    Recorder recorder;
    auto late = recorder.observe("late ", RunLoopExit, true, 10);
    auto once = recorder.observe("once ", RunLoopExit, false, 5);
    auto early = recorder.observe("early ", RunLoopExit, true, -1);
    for (const auto& o : {late, once, early}) RunLoop::main().addObserver(o, NSDefaultRunLoopMode);
    RunLoop::main().runMode(NSDefaultRunLoopMode, 0);
    RunLoop::main().runMode(NSDefaultRunLoopMode, 0);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"early exit", "once exit", "late exit", "early exit", "late exit"}));
    EXPECT_FALSE(once->isValid());
    for (const auto& o : {late, early}) RunLoop::main().removeObserver(o, NSDefaultRunLoopMode);
}

TEST(RunLoopSource, IsAskedEveryPassAndAPolledOneEndsTheWaitOfARun) {
    // Polled every 10 ms: the run ends at the third ask, long before its minute.
    auto polled = std::make_shared<CountingSource>(0.01);
    RunLoop::main().addSource(polled, NSRunLoopCommonModes);
    EXPECT_TRUE(RunLoop::main().runMode(NSDefaultRunLoopMode, 60));
    EXPECT_EQ(polled->asked, 3);
    RunLoop::main().removeSource(polled, NSRunLoopCommonModes);

    // Not polled: asked once a pass, as other work wakes the loop; not asked in other modes.
    auto quiet = std::make_shared<CountingSource>(std::nullopt);
    RunLoop::main().addSource(quiet, NSDefaultRunLoopMode);
    RunLoop::main().runMode(UITrackingRunLoopMode, 0);
    EXPECT_EQ(quiet->asked, 0);
    for (int i = 0; i < 2; ++i) {
        DispatchQueue::main()->async([] {});
        RunLoop::main().runMode(NSDefaultRunLoopMode, 1);
    }
    EXPECT_EQ(quiet->asked, 2);
    EXPECT_TRUE(RunLoop::main().runMode(NSDefaultRunLoopMode, 0)) << "its third ask finds input";
    RunLoop::main().removeSource(quiet, NSDefaultRunLoopMode);
}

}  // namespace
