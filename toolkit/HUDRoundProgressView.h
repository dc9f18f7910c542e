#pragma once

// A determinate progress pie (or, when annular, a ring) that fills clockwise from twelve
// o'clock.

#include <optional>

#include "toolkit/HUDProgressView.h"

class HUDRoundProgressView : public HUDProgressView {
public:
    HUDRoundProgressView();
    explicit HUDRoundProgressView(CGRect frame);

    std::string className() const override { return "HUDRoundProgressView"; }
    CGSize intrinsicContentSize() const { return {37, 37}; }

    UIColor progressTintColor() const { return progressTintColor_; }
    // nil is a caller's error.
    void setProgressTintColor(const std::optional<UIColor>& color);
    UIColor backgroundTintColor() const { return backgroundTintColor_; }
    void setBackgroundTintColor(const std::optional<UIColor>& color);
    bool isAnnular() const { return annular_; }
    void setAnnular(bool annular) { annular_ = annular; }

    void drawRect(CGRect rect) override;

private:
    UIColor progressTintColor_ = UIColor::colorWithWhite(1, 1);
    UIColor backgroundTintColor_ = UIColor::colorWithWhite(1, 0.1);
    bool annular_ = false;
};
