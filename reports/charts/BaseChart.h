#pragma once

// A chart bound to its description: the theme it names, the look every chart shares
// (paddings, title, line and text styles from the application's theme, axis styling),
// random colours and fills kept for the chart's life, label backgrounds matched to the
// theme and label shortening. The concrete charts build their graph in renderInLayer and
// answer the engine's data questions.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/chart/ChartAnimation.h"
#include "platform/chart/ChartBarPlot.h"
#include "platform/chart/ChartFill.h"
#include "platform/chart/ChartLineStyle.h"
#include "platform/chart/ChartPieChart.h"
#include "platform/chart/ChartPlotDataSource.h"
#include "platform/chart/ChartPlotDelegate.h"
#include "platform/chart/ChartPlotSpaceDelegate.h"
#include "platform/chart/ChartTextStyle.h"
#include "platform/chart/ChartXYAxis.h"
#include "reports/charts/ChartInfo.h"
#include "reports/charts/PlotItem.h"

class Theme;

class BaseChart : public PlotItem,
                  public ChartPlotDataSource,
                  public ChartPlotDelegate,
                  public ChartPlotSpaceDelegate,
                  public ChartAnimationDelegate {
public:
    // initWithData: title and section from the description, which the chart keeps.
    explicit BaseChart(ChartInfoPtr data);

    const ChartInfoPtr& plotData() const { return plotData_; }
    // The screen a drill-down is pushed from (not owned).
    std::shared_ptr<UIViewController> baseViewController() const { return parentViewController_.lock(); }
    void setParentViewController(std::weak_ptr<UIViewController> controller) { parentViewController_ = std::move(controller); }
    std::shared_ptr<UIViewController> chartHostViewController() const { return hostViewController(); }
    const std::vector<ChartColor>& prerandomColors() const { return prerandomColors_; }
    const std::vector<ChartFill>& prerandomFills() const { return prerandomFills_; }

    std::size_t numberOfRecordsForPlot(ChartPlot& plot) override;
    std::size_t count() const { return plotData_ ? plotData_->chartData().size() : 0; }
    // Value i; i must be below count().
    const ChartData& chartDataAtIndex(std::size_t index) const { return *plotData_->chartData().at(index); }
    double xAtIndex(std::size_t index) const { return chartDataAtIndex(index).xDoubleValue(); }
    double yAtIndex(std::size_t index) const { return chartDataAtIndex(index).doubleValue(); }
    const std::string& xLabelAtIndex(std::size_t index) const { return chartDataAtIndex(index).label(); }
    const std::string& yLabelAtIndex(std::size_t index) const { return chartDataAtIndex(index).yLabel(); }

    ChartXYGraphPtr graph() const { return graphs().empty() ? nullptr : graphs().front(); }
    // The description's theme, slate when it names none or one the engine does not know.
    void applyThemetoGraph(ChartXYGraph& graph);

    std::shared_ptr<Theme> currentStyle() const;
    ChartColor imageColor() const;
    ChartColor darkImageColor() const;

    ChartLineStyle majorGridLineStyle() const { return {0.75, imageColor()}; }
    ChartLineStyle minorGridLineStyle() const { return {0.25, imageColor()}; }
    ChartLineStyle axislineStyle() const { return {1.0, imageColor()}; }
    ChartLineStyle majorTickLineStyle() const { return {0.5, darkImageColor()}; }
    ChartLineStyle minorTickLineStyle() const { return {0.25, darkImageColor()}; }
    ChartTextStyle graphTitleStyle() const;
    ChartTextStyle axisTitleStyle() const;
    ChartTextStyle tickStyle() const;
    void applyStyletoXAxis(ChartXYAxis& axis) const;
    void applyStyletoYAxis(ChartXYAxis& axis) const;

    // Hue from 8 random bits, saturation and brightness from 0.5 up by 7 random bits each.
    static ChartColor randomColor();
    // A gradient from a random colour to black.
    static ChartFill randomFill();
    void prepareRandomColors();
    void prepareRandomFills();

    ChartFill themeBackgroundFill() const;
    static ChartFill plainBlackThemeFill();
    static ChartFill stocksThemeFill();
    static ChartFill plainWhiteThemFill();
    static ChartFill darkGradientThemeFill();
    static ChartFill slatethemeFill();

    // Longer than n characters (UTF-16 units): the first n - 2 and "..", never cutting a
    // character in two (one unit fewer then).
    static std::string trimLabel(const std::string& text, std::size_t length);

    void setTitleDefaultsForGraph(ChartXYGraph& graph, CGRect bounds) override;
    void setPaddingDefaultsForGraph(ChartXYGraph& graph, CGRect bounds) override;

    void animationDidStop(const std::string& key, bool finished) override {}

protected:
    // A new graph over the hosting view's bounds, attached to it.
    ChartXYGraphPtr newGraph(ChartGraphHostingView& hostingView);
    // The same in the description's theme with the title and padding defaults.
    ChartXYGraphPtr newThemedGraph(ChartGraphHostingView& hostingView);
    // The pie both pie charts draw: this chart's data, a radius of 35 percent of the view
    // less the graph's paddings, from pi/4 counter-clockwise, under a darkening overlay,
    // labels turned with the radius (upright) and 50 inside it; "No data" at its centre when
    // no value makes a slice.
    std::shared_ptr<ChartPieChart> newPiePlot(const ChartGraphHostingView& hostingView, const ChartXYGraph& graph);
    // Whether the pie's last drawing left out the label of a slice it drew, for want of room:
    // the legend then carries what the label says. The legend is drawn after the labels, so it
    // asks about the same drawing; a pie not drawn yet has left nothing out.
    static bool dataLabelLeftOut(ChartPieChart& pie, std::size_t recordIndex);
    // The bars both bar charts draw: this chart's data, 0.75 wide, white outlines, corners
    // rounded by 4.
    std::shared_ptr<ChartBarPlot> newBarPlot();
    // Bar locations (field 0: the record indexes) and tips (field 1: the numbers) of a run.
    static std::optional<std::vector<double>> barNumbers(const std::vector<double>& tips, int field, std::size_t first,
                                                          std::size_t count);

    // This chart as the engine's data source and delegates (held weakly by the plots).
    std::weak_ptr<BaseChart> weakChart() { return std::dynamic_pointer_cast<BaseChart>(shared_from_this()); }
    // The number of fraction digits of the y-axis labels.
    int yDecimalDigits() const;

    // The x axis of the x-y charts: labels at given locations, from the description's
    // xAxisLabels when it has them (each `customOffset` out), else each value's label at its
    // x; shortened to `trimTo` characters when that is not 0; turned by `rotation`. Their
    // locations are the major and minor ticks.
    void labelXAxisWithValues(ChartXYAxis& axis, std::size_t trimTo, double rotation, double customOffset);
    // The y axis of the x-y charts: automatic labels with at most yDecimal fraction digits.
    void labelYAxisAutomatically(ChartXYAxis& axis);
    // Scales the plot space to the plot, crosses each axis at the other's start, then widens
    // both ranges by 15 percent.
    static void fitAxesToPlot(ChartXYGraph& graph, const ChartPlotPtr& plot);

private:
    ChartInfoPtr plotData_;
    std::weak_ptr<UIViewController> parentViewController_;
    std::vector<ChartColor> prerandomColors_;
    std::vector<ChartFill> prerandomFills_;
};
