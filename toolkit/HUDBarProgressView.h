/*
 * Adds the bar's colours and drawing to the shared progress view, which holds the progress value
 * itself. The setters for the two fill colours go through the base class, which rejects nil and
 * requests a redraw on a real change.
 */
#pragma once

// A determinate progress bar with rounded ends that fills from the left.

#include <optional>

#include "toolkit/HUDProgressView.h"

class HUDBarProgressView : public HUDProgressView {
public:
    HUDBarProgressView();
    explicit HUDBarProgressView(CGRect frame);

    std::string className() const override { return "HUDBarProgressView"; }
    CGSize intrinsicContentSize() const { return {120, 10}; }

    std::optional<UIColor> lineColor() const { return lineColor_; }
    void setLineColor(std::optional<UIColor> color) { lineColor_ = std::move(color); }
    UIColor progressColor() const { return progressColor_; }
    // nil is a caller's error.
    void setProgressColor(const std::optional<UIColor>& color);
    UIColor progressRemainingColor() const { return progressRemainingColor_; }
    void setProgressRemainingColor(const std::optional<UIColor>& color);

    void drawRect(CGRect rect) override;

private:
    // Optional, unlike the two fill colours: with nil the outline is not stroked.
    std::optional<UIColor> lineColor_ = UIColor::whiteColor();
    UIColor progressColor_ = UIColor::whiteColor();
    // Clear by default, so the unfilled part shows whatever lies behind the bar.
    UIColor progressRemainingColor_ = UIColor::clearColor();
};
