#pragma once

// A label the caller places on an axis: its text at a tick location, with an offset from
// the axis line and a rotation (radians, counter-clockwise).

#include <string>

#include "platform/chart/ChartTextLayer.h"
#include "platform/chart/ChartTextStyle.h"

class ChartAxisLabel {
public:
    ChartAxisLabel(std::string text, ChartTextStyle textStyle)
        : layer_(ChartTextLayer::make(std::move(text), std::move(textStyle))) {}

    const ChartTextLayerPtr& contentLayer() const { return layer_; }
    const std::string& text() const { return layer_->text(); }
    double tickLocation() const { return tickLocation_; }
    void setTickLocation(double location) { tickLocation_ = location; }
    double offset() const { return offset_; }
    void setOffset(double offset) { offset_ = offset; }
    double rotation() const { return rotation_; }
    void setRotation(double rotation) { rotation_ = rotation; }

private:
    ChartTextLayerPtr layer_;
    double tickLocation_ = 0;
    double offset_ = 0;
    double rotation_ = 0;
};
