#pragma once

// A plain label in the current look's label font and colour.

#include "platform/ui/UILabel.h"

class BLabel : public UILabel {
public:
    explicit BLabel(CGRect frame = CGRectZero);
    std::string className() const override { return "BLabel"; }
};
