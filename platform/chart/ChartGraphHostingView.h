#pragma once

// The view that shows a graph: the graph takes the view's bounds and draws in its drawRect,
// its legend inside the view's safe area and the plot-area frame; touches become the graph's
// pointing events.

#include "platform/chart/ChartXYGraph.h"
#include "platform/ui/UIView.h"

class ChartGraphHostingView;
using ChartGraphHostingViewPtr = std::shared_ptr<ChartGraphHostingView>;

class ChartGraphHostingView : public UIView {
public:
    explicit ChartGraphHostingView(CGRect frame = CGRectZero);
    ~ChartGraphHostingView() override;

    std::string className() const override { return "ChartGraphHostingView"; }

    const ChartXYGraphPtr& hostedGraph() const { return graph_; }
    void setHostedGraph(ChartXYGraphPtr graph);
    bool collapsesLayers() const { return collapsesLayers_; }
    void setCollapsesLayers(bool collapses) { collapsesLayers_ = collapses; }

    void setFrame(CGRect frame) override;
    void setBounds(CGRect bounds) override;
    void drawRect(CGRect rect) override;

    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;

private:
    void followBounds();
    ChartXYGraphPtr graph_;
    bool collapsesLayers_ = false;
};
