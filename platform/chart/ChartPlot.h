#pragma once

// The base of the plots: an identifier, the data source it pulls numbers, labels and fills
// from (once per reload, then kept, so every redraw shows what the last reload gave), the
// delegate told about taps, data labels with their offset and rotation (each label layer
// brings its own text style), presentation values that animations move, and hit tests of
// the labels drawn last.

#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/chart/ChartFill.h"
#include "platform/chart/ChartPlotDataSource.h"
#include "platform/chart/ChartPlotDelegate.h"
#include "platform/chart/ChartPlotRange.h"
#include "platform/chart/ChartTextLayer.h"
#include "platform/graphics/CGContext.h"

class ChartXYGraph;
class ChartXYPlotSpace;
class ChartPlot;
using ChartPlotPtr = std::shared_ptr<ChartPlot>;

class ChartPlot : public std::enable_shared_from_this<ChartPlot> {
public:
    virtual ~ChartPlot() = default;

    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    void setDataSource(std::weak_ptr<ChartPlotDataSource> dataSource);
    std::shared_ptr<ChartPlotDataSource> dataSource() const { return dataSource_.lock(); }
    void setDelegate(std::weak_ptr<ChartPlotDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ChartPlotDelegate> delegate() const { return delegate_.lock(); }

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    // The plot's frame in the graph; an empty frame set by the caller changes nothing here
    // (plots always span the plot area).
    void setFrame(CGRect frame) { frame_ = frame; }

    double labelOffset() const { return labelOffset_; }
    void setLabelOffset(double offset);
    double labelRotation() const { return labelRotation_; }
    void setLabelRotation(double rotation);

    // Asks the data source again, at the next draw or question.
    void reloadData();
    std::size_t numberOfRecords();
    // A cached number of a field; NaN where the data source gave none.
    double cachedNumber(int field, std::size_t index);
    ChartTextLayerPtr cachedDataLabel(std::size_t index);

    // The range of the plot's data on a coordinate; none when it has no data there.
    virtual std::optional<ChartPlotRange> plotRangeForCoordinate(ChartCoordinate coordinate);
    // The data (clipped to the plot area by the graph), then the labels over it.
    virtual void drawInContext(CGContext& context, const ChartXYPlotSpace& space) = 0;
    virtual void drawLabelsInContext(CGContext& context, const ChartXYPlotSpace& space) {}

    // A tap in the graph's coordinates: labels first, then the plot's own parts. Answers
    // whether the delegate took it.
    bool pointingDeviceDownEvent(CGPoint point, const ChartXYPlotSpace& space);
    // The record whose label drawn last covers the point.
    std::optional<std::size_t> dataLabelIndexAtPoint(CGPoint point) const;
    // The labels of the last draw: record and box, in drawing order.
    const std::vector<std::pair<std::size_t, CGRect>>& drawnLabelFrames() const { return labelFrames_; }

    // What animations move: a value drawn instead of the model value while set.
    double presentationValue(const std::string& key, double modelValue) const;
    void setPresentationValue(const std::string& key, double value);
    void clearPresentationValue(const std::string& key);

    ChartXYGraph* graph() const { return graph_; }

protected:
    ChartPlot() = default;
    // Fields the plot reads from the data source (1 for a pie, 2 for x-y plots).
    virtual int numberOfFields() const { return 2; }
    // What a plot kind asks of the data source besides numbers and labels, asked right after
    // them at each reload (the source may be none).
    virtual void didLoadData(ChartPlotDataSource* source, std::size_t count) {}
    // The plot's own hit test; answers whether the delegate took it.
    virtual bool handleTapOnParts(CGPoint point, const ChartXYPlotSpace& space) { return false; }
    // Draws the label of a record at a point, with the anchor of the label box on it, and
    // remembers where it went.
    void drawDataLabel(CGContext& context, std::size_t index, CGPoint position, CGPoint anchor, double rotation);
    void beginDrawingLabels() { labelFrames_.clear(); }
    void setNeedsDisplay();

private:
    friend class ChartXYGraph;
    void loadIfNeeded();

    std::string identifier_;
    std::weak_ptr<ChartPlotDataSource> dataSource_;
    std::weak_ptr<ChartPlotDelegate> delegate_;
    bool hidden_ = false;
    CGRect frame_;
    double labelOffset_ = 0;
    double labelRotation_ = 0;
    ChartXYGraph* graph_ = nullptr;

    bool loaded_ = false;
    std::size_t count_ = 0;
    std::vector<std::vector<double>> numbers_;
    std::vector<ChartTextLayerPtr> labels_;
    std::vector<std::pair<std::size_t, CGRect>> labelFrames_;
    std::map<std::string, double> presentation_;
};
