#pragma once

// A grid cell's text in the current look's row style: its first line only, with an ellipsis
// when anything of it is cut (a later line or the end of a line too wide), inset from the
// cell's edges and clipped to the cell.

#include "platform/ui/UILabel.h"

class RowLabel : public UILabel {
public:
    // Room between the text and the cell's left and right edges.
    static constexpr double horizontalPadding = 4;

    explicit RowLabel(CGRect frame = CGRectZero);
    std::string className() const override { return "RowLabel"; }
    CGRect textRectForBounds(CGRect bounds) const override;

protected:
    const std::string& drawnText() const override;

private:
    mutable std::string firstLine_;  // what drawnText() answered last, when it cut the text
};
