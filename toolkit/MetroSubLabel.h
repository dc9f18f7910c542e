#pragma once

// A tile's second line in the current look's row-label style.

#include "platform/ui/UILabel.h"

class MetroSubLabel : public UILabel {
public:
    explicit MetroSubLabel(CGRect frame = CGRectZero);
    std::string className() const override { return "MetroSubLabel"; }
};
