#pragma once

// An on/off switch, 51 by 31 points: a tap toggles it and sends value changed.

#include "platform/ui/UIControl.h"

class UISwitch : public UIControl {
public:
    explicit UISwitch(CGRect frame = CGRectZero);

    std::string className() const override { return "UISwitch"; }

    bool isOn() const { return on_; }
    // Sends no action, as on the platform.
    void setOn(bool on, bool animated = false);
    std::optional<UIColor> onTintColor() const { return onTintColor_; }
    void setOnTintColor(std::optional<UIColor> color);
    std::optional<UIColor> thumbTintColor() const { return thumbTintColor_; }
    void setThumbTintColor(std::optional<UIColor> color);

    void setFrame(CGRect frame) override;
    CGSize sizeThatFits(CGSize size) const override { return {51, 31}; }
    void drawRect(CGRect rect) override;
    std::string accessibilityLabel() const override;

protected:
    void didTapInside() override;

private:
    bool on_ = false;
    std::optional<UIColor> onTintColor_;
    std::optional<UIColor> thumbTintColor_;
};
