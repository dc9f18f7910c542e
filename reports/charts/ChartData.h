#pragma once

// One value of a chart description: its label, its y value, an optional drill-down chart,
// its x position and the text of its data label. Values arrive as the bridge sent them (a
// number or a numeric string); the number readers turn what is not a finite number into 0.

#include <memory>
#include <string>

#include "platform/foundation/Value.h"

class ChartInfo;
class ChartData;
using ChartDataPtr = std::shared_ptr<ChartData>;

class ChartData {
public:
    const std::string& label() const { return label_; }
    void setLabel(std::string label) { label_ = std::move(label); }
    const Value& value() const { return value_; }
    void setValue(Value value) { value_ = std::move(value); }
    const std::shared_ptr<ChartInfo>& childChart() const { return childChart_; }
    void setChildChart(std::shared_ptr<ChartInfo> chart) { childChart_ = std::move(chart); }
    const Value& xValue() const { return xValue_; }
    void setXValue(Value value) { xValue_ = std::move(value); }
    const std::string& yLabel() const { return yLabel_; }
    void setYLabel(std::string label) { yLabel_ = std::move(label); }

    // value and xValue as numbers.
    double doubleValue() const { return numberOf(value_); }
    double xDoubleValue() const { return numberOf(xValue_); }
    // A number, or the number a text starts with; none, NaN and infinity read 0.
    static double numberOf(const Value& value);

private:
    std::string label_;
    Value value_;
    std::shared_ptr<ChartInfo> childChart_;
    Value xValue_;
    std::string yLabel_;
};
