#pragma once

// A count in a coloured pill: the label widens every frame it is given by a third of its
// height on each side, and draws the pill (two half circles joined) behind its text.

#include "platform/ui/UILabel.h"

class FormBadgeLabel : public UILabel {
public:
    FormBadgeLabel();

    std::string className() const override { return "FormBadgeLabel"; }

    const UIColor& badgeColor() const { return badgeColor_; }
    void setBadgeColor(UIColor color) { badgeColor_ = color; setNeedsDisplay(); }

    void setFrame(CGRect frame) override;
    void drawRect(CGRect rect) override;

private:
    UIColor badgeColor_;
};
