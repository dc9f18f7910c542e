#pragma once

// A value between a minimum and a maximum, chosen by dragging the thumb along the track. A
// continuous slider sends the value-changed action with every move, another only when the
// finger lifts (and only when the value changed).

#include "platform/ui/UIControl.h"

class UISlider : public UIControl {
public:
    explicit UISlider(CGRect frame = CGRectZero);

    std::string className() const override { return "UISlider"; }
    bool followsDrags() const override { return true; }

    double value() const { return value_; }
    // Clamped to the range; no action is sent.
    void setValue(double value, bool animated = false);
    double minimumValue() const { return minimum_; }
    void setMinimumValue(double value);
    double maximumValue() const { return maximum_; }
    void setMaximumValue(double value);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }
    std::optional<UIColor> minimumTrackTintColor() const { return minimumTrackTint_; }
    void setMinimumTrackTintColor(std::optional<UIColor> color) { minimumTrackTint_ = std::move(color); setNeedsDisplay(); }
    std::optional<UIColor> maximumTrackTintColor() const { return maximumTrackTint_; }
    void setMaximumTrackTintColor(std::optional<UIColor> color) { maximumTrackTint_ = std::move(color); setNeedsDisplay(); }

    CGRect trackRectForBounds(CGRect bounds) const;
    CGRect thumbRectForBounds(CGRect bounds, CGRect trackRect, double value) const;

    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;

private:
    double valueAt(double x) const;

    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 1;
    bool continuous_ = true;
    std::optional<UIColor> minimumTrackTint_;
    std::optional<UIColor> maximumTrackTint_;
    bool dragging_ = false;
    double grabOffset_ = 0;
    double valueAtStart_ = 0;
};
