/*
 * Checks the pinned wall clock and the factor for delays, both shared by the whole process and
 * therefore put back at the end.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"

namespace {

TEST(Clock, PinnedTimeMovesOnlyByHand) {
    Clock::pin(Date{1000});
    EXPECT_EQ(Clock::now().secondsSince1970, 1000);
    Clock::advance(86400 * 15);
    EXPECT_EQ(Clock::now().secondsSince1970, 1000 + 86400 * 15);
    Clock::unpin();
    EXPECT_GT(Clock::now().secondsSince1970, 1.7e9);
}

TEST(TimeScale, ScalesDelaysAndRefusesNonsense) {
    TimeScale::setFactor(0.01);
    // One second at a factor of 0.01 is 10 milliseconds; negative delays and factors become 0.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(TimeScale::scaled(1.0)).count(), 10);
    EXPECT_EQ(TimeScale::scaled(-1).count(), 0);
    TimeScale::setFactor(-3);
    EXPECT_EQ(TimeScale::factor(), 0);
    TimeScale::setFactor(1);
}

}  // namespace
