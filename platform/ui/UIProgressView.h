#pragma once

// How far a task has come, as a bar: progress runs from 0 to 1 (values outside are
// clamped); the filled part takes the progress tint, the rest the track tint.

#include <optional>

#include "platform/ui/UIView.h"

enum class UIProgressViewStyle { Default, Bar };

class UIProgressView : public UIView {
public:
    explicit UIProgressView(UIProgressViewStyle style = UIProgressViewStyle::Default);
    explicit UIProgressView(CGRect frame);

    std::string className() const override { return "UIProgressView"; }

    UIProgressViewStyle progressViewStyle() const { return style_; }
    void setProgressViewStyle(UIProgressViewStyle style) { style_ = style; setNeedsDisplay(); }
    double progress() const { return progress_; }
    void setProgress(double progress, bool animated = false);
    std::optional<UIColor> progressTintColor() const { return progressTint_; }
    void setProgressTintColor(std::optional<UIColor> color) { progressTint_ = std::move(color); setNeedsDisplay(); }
    std::optional<UIColor> trackTintColor() const { return trackTint_; }
    void setTrackTintColor(std::optional<UIColor> color) { trackTint_ = std::move(color); setNeedsDisplay(); }

    CGSize sizeThatFits(CGSize size) const override { return {size.width, 2}; }
    void drawRect(CGRect rect) override;

private:
    UIProgressViewStyle style_;
    double progress_ = 0;
    std::optional<UIColor> progressTint_;
    std::optional<UIColor> trackTint_;
};
