#pragma once

// The chart a chart screen shows: drawn over the screen's whole view in the slate theme,
// animated, and drawn again when the view has taken another size since (a turn of the
// device, a chart handed over before its screen was pushed and sized).
//
// Main thread only.

#include <optional>

#include "platform/ui/UIView.h"
#include "reports/charts/PlotItem.h"

class HostedChart {
public:
    const PlotItemPtr& plotItem() const { return plotItem_; }
    // Stores the chart and draws it over the view; none draws nothing. A chart it replaces
    // is taken off the view.
    void setPlotItem(PlotItemPtr plotItem, UIView& view);
    // Takes down what the chart drew and draws it again over the view's bounds.
    void render(UIView& view);
    // After the view was laid out: draws again when its size is not the one drawn at, while
    // the screen is on display.
    void viewLaidOut(UIView& view);
    // From the screen's viewWillAppear (true) and viewWillDisappear (false): a screen on its
    // way out (under a mail composer, say) passes through sizes it will not be seen at.
    void setShown(bool shown) { shown_ = shown; }

private:
    PlotItemPtr plotItem_;
    std::optional<CGSize> drawnSize_;
    bool shown_ = false;
};
