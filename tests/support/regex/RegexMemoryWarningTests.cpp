// The platform's memory warning empties the regex cache: at once when the cache is free, and
// 0.1 s later (again and again) while an operation on another thread holds it, never waiting.

#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "platform/dispatch/TestClock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "support/regex/NSString+StringRegexAdditions.h"
#include "support/regex/RXLowMemoryWarningObserver.h"
#include "support/regex/RXRegexCache.h"

namespace {

// The cache's lock held on a thread of its own, as a running operation holds it.
class BusyCache {
public:
    BusyCache() {
        std::future<void> held = held_.get_future();
        thread_ = std::thread([this, released = released_.get_future()] {
            std::lock_guard lock(RXRegexCache::shared().lock());
            held_.set_value();
            released.wait();
        });
        held.wait();
    }
    ~BusyCache() { release(); }
    void release() {
        if (!thread_.joinable()) return;
        released_.set_value();
        thread_.join();
    }

private:
    std::promise<void> held_;
    std::promise<void> released_;
    std::thread thread_;
};

void warn() { NSNotificationCenter::defaultCenter().postNotificationName(RXMemoryWarningNotificationName); }

bool cached(const std::string& pattern) { return RXRegexCache::shared().contains(pattern, 0); }

TEST(RegexMemoryWarning, AWarningWhileTheCacheIsFreeEmptiesItAtOnce) {
    EXPECT_TRUE(isMatchedByRegex("abbc", "b+"));
    EXPECT_EQ(stringByMatching(std::string(3000, 'x') + "42", "\\d+"), "42");
    ASSERT_TRUE(cached("b+"));
    ASSERT_TRUE(cached("\\d+"));
    warn();
    EXPECT_FALSE(cached("b+"));
    EXPECT_FALSE(cached("\\d+"));
    // The cache fills again afterwards.
    EXPECT_TRUE(isMatchedByRegex("abbc", "b+"));
    EXPECT_TRUE(cached("b+"));
}

TEST(RegexMemoryWarning, AWarningThatFindsTheCacheBusyTriesAgainEveryTenthOfASecond) {
    TestClock clock;
    EXPECT_TRUE(isMatchedByRegex("abbc", "b+"));
    ASSERT_TRUE(cached("b+"));
    {
        BusyCache busy;
        // Returns although the lock stays held.
        warn();
        // The first retry finds it still held, and asks again.
        clock.advance(0.11);
        busy.release();
    }
    EXPECT_TRUE(cached("b+"));
    // The second retry falls due 0.1 s after the first.
    clock.advance(0.05);
    EXPECT_TRUE(cached("b+"));
    clock.advance(0.06);
    EXPECT_FALSE(cached("b+"));
    // Once flushed, nothing is left to retry.
    EXPECT_TRUE(isMatchedByRegex("abbc", "b+"));
    EXPECT_TRUE(clock.settle());
    EXPECT_TRUE(cached("b+"));
}

}  // namespace
