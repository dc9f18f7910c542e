#pragma once

// A grid column header in the current look, with a border along its bottom edge only.

#include "platform/ui/UILabel.h"

class RowHeaderLabel : public UILabel {
public:
    explicit RowHeaderLabel(CGRect frame = CGRectZero);
    std::string className() const override { return "RowHeaderLabel"; }

protected:
    CALayerPtr makeLayer() const override;
};
