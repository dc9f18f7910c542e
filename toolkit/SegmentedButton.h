#pragma once

// A momentary segmented control in the current look's bar-button colour.

#include "platform/ui/UISegmentedControl.h"

class SegmentedButton : public UISegmentedControl {
public:
    explicit SegmentedButton(std::vector<std::string> items = {});
    std::string className() const override { return "SegmentedButton"; }
};
