#pragma once

// A tile caption (tag 3000) in the current look's row-label style.

#include "platform/ui/UILabel.h"

class MetroLabel : public UILabel {
public:
    explicit MetroLabel(CGRect frame = CGRectZero);
    std::string className() const override { return "MetroLabel"; }
};
