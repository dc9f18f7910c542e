#pragma once

// One drawn chart: the graphs it made and the hosting view that shows them. It draws the
// chart into any view it is given, takes it down again, and gives its picture as an image
// or PDF bytes. Subclasses build their graph in renderInLayer.
//
// Main thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/chart/ChartGraphHostingView.h"
#include "platform/chart/ChartTheme.h"
#include "platform/chart/ChartXYGraph.h"
#include "platform/foundation/Value.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"

class PlotItem;
using PlotItemPtr = std::shared_ptr<PlotItem>;

class PlotItem : public std::enable_shared_from_this<PlotItem> {
public:
    PlotItem() = default;
    virtual ~PlotItem();
    PlotItem(const PlotItem&) = delete;
    PlotItem& operator=(const PlotItem&) = delete;

    const ChartGraphHostingViewPtr& defaultLayerHostingView() const { return defaultLayerHostingView_; }
    const std::vector<ChartXYGraphPtr>& graphs() const { return graphs_; }
    const std::string& section() const { return section_; }
    void setSection(std::string section) { section_ = std::move(section); }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const UIImagePtr& cachedImage() const { return cachedImage_; }
    std::shared_ptr<UIViewController> hostViewController() const { return hostViewController_.lock(); }
    void setHostViewController(std::weak_ptr<UIViewController> controller) { hostViewController_ = std::move(controller); }

    void addGraph(const ChartXYGraphPtr& graph, const ChartGraphHostingViewPtr& hostingView);
    void addGraph(const ChartXYGraphPtr& graph) { addGraph(graph, nullptr); }

    // Takes down what was drawn, then draws the chart into a new hosting view over the
    // view's bounds.
    void renderInView(UIView& view, const ChartThemePtr& theme, bool animated);
    virtual void renderInLayer(ChartGraphHostingView& hostingView, const ChartThemePtr& theme, bool animated);
    // Called before every render.
    virtual void generateData() {}
    // Removes the hosting view, drops the graphs and the picture, stops every chart
    // animation. The chart can be drawn again afterwards.
    virtual void killGraph();
    virtual void orientationChanged() {}

    // The chart's picture at 400 x 300 points, made once and kept until killGraph. It has a
    // graph of its own: the chart on screen stays as it is.
    UIImagePtr image();
    // Image and PDF bytes of graphs[index]; none past the end.
    UIImagePtr imageRepresentation(std::size_t index);
    Bytes pdfRepresentions(std::size_t index);

    void reloadData();
    // theme: applied; none: the default applied; nullTheme(): nothing applied.
    void applyTheme(const ChartThemePtr& theme, ChartXYGraph& graph, const ChartThemePtr& defaultTheme);
    // The explicit "no theme" marker callers pass to keep the graph's current look.
    static const ChartThemePtr& nullTheme();

    // Orders by section, then by title, both without regard to case: -1, 0 or 1.
    int titleCompare(const PlotItem& other) const;

    virtual void setTitleDefaultsForGraph(ChartXYGraph& graph, CGRect bounds);
    virtual void setPaddingDefaultsForGraph(ChartXYGraph& graph, CGRect bounds);

protected:
    // A hosting view over a frame, as every render makes it.
    static ChartGraphHostingViewPtr makeHostingView(CGRect frame);

private:
    ChartGraphHostingViewPtr defaultLayerHostingView_;
    std::vector<ChartXYGraphPtr> graphs_;
    std::string section_;
    std::string title_;
    UIImagePtr cachedImage_;
    std::weak_ptr<UIViewController> hostViewController_;
};
