#pragma once

// A grid column header in the current look, with a border along its bottom edge only; its
// caption keeps the cells' room from the edges, so it stands over their text.

#include "platform/ui/UILabel.h"

class RowHeaderLabel : public UILabel {
public:
    explicit RowHeaderLabel(CGRect frame = CGRectZero);
    std::string className() const override { return "RowHeaderLabel"; }
    CGRect textRectForBounds(CGRect bounds) const override;

protected:
    CALayerPtr makeLayer() const override;
};
