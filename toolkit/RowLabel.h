#pragma once

// A grid cell's text in the current look's row style.

#include "platform/ui/UILabel.h"

class RowLabel : public UILabel {
public:
    explicit RowLabel(CGRect frame = CGRectZero);
    std::string className() const override { return "RowLabel"; }
};
