/*
 * Reduces a loosely typed chart value to a finite double.
 */
#include "reports/charts/ChartData.h"

#include <cmath>

double ChartData::numberOf(const Value& value) {
    if (!value.isNumber() && !value.isString()) return 0;
    double number = value.doubleValue();
    return std::isfinite(number) ? number : 0;
}
