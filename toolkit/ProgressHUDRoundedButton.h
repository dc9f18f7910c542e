#pragma once

// The busy indicator's button: a 1-point border in the title colour and fully rounded ends.

#include "platform/ui/UIButton.h"

class ProgressHUDRoundedButton : public UIButton {
public:
    explicit ProgressHUDRoundedButton(CGRect frame = CGRectZero);

    std::string className() const override { return "ProgressHUDRoundedButton"; }
    // Zero without an action, so a button nobody listens to takes no room.
    CGSize intrinsicContentSize() const;
    void layoutSubviews() override;
    void setTitleColor(std::optional<UIColor> color, unsigned state);
    void setHighlighted(bool highlighted) override;
};
