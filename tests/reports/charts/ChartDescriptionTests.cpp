/*
 * Checks that a chart value reads as a finite number whatever it was sent as, with 0 for anything
 * that is missing, not numeric or not finite.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "reports/charts/ChartData.h"

TEST(ChartData, PercentagesReadAsNumbersWhetherSentAsNumbersOrText) {
    struct Case {
        Value value;
        double number;
    } cases[] = {
        {Value(42), 42},       {Value(66.6), 66.6},  {Value("42.5"), 42.5}, {Value(" 12"), 12},
        {Value("abc"), 0},     {Value("nan"), 0},    {Value("inf"), 0},     {Value("-Infinity"), 0},
        {Value("1e400"), 0},   {Value(NAN), 0},      {Value(), 0},          {Value::null(), 0},
        {Value(INFINITY), 0},
    };
    // "1e400" is numeric text but too large for a double, so it reads as 0, not infinity.
    for (const Case& c : cases) {
        ChartData data;
        data.setValue(c.value);
        double read = data.doubleValue();
        EXPECT_TRUE(std::isfinite(read)) << c.value.description();
        EXPECT_DOUBLE_EQ(read, c.number) << c.value.description();
    }
}
