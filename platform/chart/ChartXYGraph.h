#pragma once

// A graph: a title, paddings, the plot-area frame around the plot area, an axis set (or
// none), the default plot space, the plots, a legend and annotations. It lays itself out
// and draws into any context; it gives its picture as an image and as PDF bytes, and takes
// pointing events (in its own coordinates, y down) for its plots and plot space.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/chart/ChartFill.h"
#include "platform/chart/ChartLegend.h"
#include "platform/chart/ChartPlot.h"
#include "platform/chart/ChartPlotAreaFrame.h"
#include "platform/chart/ChartTextStyle.h"
#include "platform/chart/ChartTheme.h"
#include "platform/chart/ChartXYAxisSet.h"
#include "platform/chart/ChartXYPlotSpace.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/CGContext.h"
#include "platform/ui/UIImage.h"

class UIView;
class ChartXYGraph;
using ChartXYGraphPtr = std::shared_ptr<ChartXYGraph>;

enum class ChartRectAnchor {
    BottomLeft = 0, Bottom = 1, BottomRight = 2, Left = 3, Right = 4, TopLeft = 5, Top = 6, TopRight = 7, Center = 8,
};

class ChartXYGraph : public std::enable_shared_from_this<ChartXYGraph> {
public:
    // initWithFrame: a graph of the frame's size with an axis set and a default plot space.
    static ChartXYGraphPtr make(CGRect frame);
    ~ChartXYGraph();
    ChartXYGraph(const ChartXYGraph&) = delete;
    ChartXYGraph& operator=(const ChartXYGraph&) = delete;

    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds);

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); setNeedsDisplay(); }
    const ChartTextStyle& titleTextStyle() const { return titleTextStyle_; }
    void setTitleTextStyle(ChartTextStyle style) { titleTextStyle_ = std::move(style); setNeedsDisplay(); }
    // x to the right, y upwards.
    CGPoint titleDisplacement() const { return titleDisplacement_; }
    void setTitleDisplacement(CGPoint displacement) { titleDisplacement_ = displacement; }
    ChartRectAnchor titlePlotAreaFrameAnchor() const { return titleAnchor_; }
    void setTitlePlotAreaFrameAnchor(ChartRectAnchor anchor) { titleAnchor_ = anchor; }

    double paddingLeft() const { return padding_.left; }
    void setPaddingLeft(double v) { padding_.left = v; }
    double paddingTop() const { return padding_.top; }
    void setPaddingTop(double v) { padding_.top = v; }
    double paddingRight() const { return padding_.right; }
    void setPaddingRight(double v) { padding_.right = v; }
    double paddingBottom() const { return padding_.bottom; }
    void setPaddingBottom(double v) { padding_.bottom = v; }

    const std::optional<ChartFill>& fill() const { return fill_; }
    void setFill(std::optional<ChartFill> fill) { fill_ = std::move(fill); setNeedsDisplay(); }

    ChartPlotAreaFrame& plotAreaFrame() { return plotAreaFrame_; }
    // None: the graph draws no axes.
    const ChartXYAxisSetPtr& axisSet() const { return axisSet_; }
    void setAxisSet(ChartXYAxisSetPtr axisSet) { axisSet_ = std::move(axisSet); setNeedsDisplay(); }
    // Laid out over the current plot area first, so its mapping is always current.
    const std::shared_ptr<ChartXYPlotSpace>& defaultPlotSpace() const {
        layout();
        return plotSpace_;
    }

    void addPlot(const ChartPlotPtr& plot);
    void removePlot(const ChartPlotPtr& plot);
    const std::vector<ChartPlotPtr>& allPlots() const { return plots_; }
    ChartPlotPtr plotWithIdentifier(const std::string& identifier) const;

    const ChartLegendPtr& legend() const { return legend_; }
    void setLegend(ChartLegendPtr legend) { legend_ = std::move(legend); setNeedsDisplay(); }
    ChartRectAnchor legendAnchor() const { return legendAnchor_; }
    void setLegendAnchor(ChartRectAnchor anchor) { legendAnchor_ = anchor; }
    CGPoint legendDisplacement() const { return legendDisplacement_; }
    void setLegendDisplacement(CGPoint displacement) { legendDisplacement_ = displacement; }

    void applyTheme(const ChartThemePtr& theme);
    void reloadData();

    // The plot-area frame and the plot area in the graph's coordinates. The plot area is the
    // frame less its paddings, and less what the axes' labels and titles would otherwise
    // reach past the graph's edges.
    CGRect plotAreaFrameRect() const;
    CGRect plotAreaRect() const;
    // A graph point in the plot area's coordinates (origin at its top left).
    CGPoint convertPointToPlotArea(CGPoint point);
    // Where the title and the legend were drawn last (empty before).
    CGRect titleFrame() const { return titleFrame_; }
    CGRect legendFrame() const { return legendFrame_; }

    // safeArea: drawing on a screen, the edges of the bounds a person cannot read there (under a
    // notch, in the home indicator's strip; zero where there are none). The legend is anchored
    // inside them and stands inside them and the plot-area frame, its corner radius in from the
    // frame's edges. A picture has none (std::nullopt): its legend lies where it is anchored.
    void layoutAndRenderInContext(CGContext& context, std::optional<UIEdgeInsets> safeArea = std::nullopt);
    // The picture at a scale (0: the screen's), opaque.
    UIImagePtr imageOfLayer(double scale = 0);
    Bytes dataForPDFRepresentationOfLayer();

    // Pointing in the graph's coordinates: a down goes to the plots (top first), then to the
    // plot space; drags and ups go to the plot space. Answers whether something took it.
    bool pointingDeviceDownEvent(CGPoint point);
    bool pointingDeviceDraggedEvent(CGPoint point);
    bool pointingDeviceUpEvent(CGPoint point);

    // The view showing the graph redraws when the graph changes.
    void setNeedsDisplay();
    UIView* hostingView() const { return host_; }

private:
    friend class ChartGraphHostingView;
    explicit ChartXYGraph(CGRect frame);
    void layout() const;
    // The plot area shrunk until the axes' labels and titles stay inside the bounds.
    CGRect areaHoldingAxisTexts(CGRect area) const;
    CGPoint anchorPoint(CGRect rect, ChartRectAnchor anchor) const;

    CGRect bounds_;
    std::string title_;
    ChartTextStyle titleTextStyle_;
    CGPoint titleDisplacement_;
    ChartRectAnchor titleAnchor_ = ChartRectAnchor::Top;
    UIEdgeInsets padding_{20, 20, 20, 20};
    std::optional<ChartFill> fill_;
    ChartPlotAreaFrame plotAreaFrame_;
    ChartXYAxisSetPtr axisSet_;
    std::shared_ptr<ChartXYPlotSpace> plotSpace_;
    std::vector<ChartPlotPtr> plots_;
    ChartLegendPtr legend_;
    ChartRectAnchor legendAnchor_ = ChartRectAnchor::Bottom;
    CGPoint legendDisplacement_;
    CGRect titleFrame_;
    CGRect legendFrame_;
    UIView* host_ = nullptr;
    // The plot area as last laid out, and what it was laid out from.
    mutable CGRect area_;
    mutable std::string laidOutFrom_;
};
