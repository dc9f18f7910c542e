#pragma once

// What the bar and the round progress views share: a clear, non-opaque view drawing a
// progress from 0 to 1 in colours that may not be nil; each change draws it again.

#include <optional>

#include "platform/ui/UIView.h"

class HUDProgressView : public UIView {
public:
    float progress() const { return progress_; }
    void setProgress(float progress);

protected:
    explicit HUDProgressView(CGRect frame);
    // Sets a colour the view draws with; nil is a caller's error.
    void setDrawingColor(UIColor& drawn, const std::optional<UIColor>& color);

private:
    float progress_ = 0;
};
