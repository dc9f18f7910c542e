/*
 * Keeps a copy of what the data source gives and answers every question from it. Reloading only
 * drops a flag; the next question about the count, a number or a label runs loadIfNeeded, which
 * fills the copy and then lets the plot kind load its extras. Drawn labels leave their boxes
 * behind, and taps are tested against those boxes.
 */
#include "platform/chart/ChartPlot.h"

#include <algorithm>
#include <limits>

#include "platform/chart/ChartXYGraph.h"
#include "platform/chart/ChartXYPlotSpace.h"

namespace {
// Marks a missing number. NaN is unequal even to itself, so readers test with std::isfinite.
const double kNone = std::numeric_limits<double>::quiet_NaN();
}

void ChartPlot::setDataSource(std::weak_ptr<ChartPlotDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    reloadData();
}

void ChartPlot::setHidden(bool hidden) {
    hidden_ = hidden;
    setNeedsDisplay();
}

void ChartPlot::setLabelOffset(double offset) {
    labelOffset_ = offset;
    setNeedsDisplay();
}

void ChartPlot::setLabelRotation(double rotation) {
    labelRotation_ = rotation;
    setNeedsDisplay();
}

// Without a graph there is nothing to redraw, so setters also work on a plot that has none.
void ChartPlot::setNeedsDisplay() {
    if (graph_) graph_->setNeedsDisplay();
}

// The old copy stays in place until the next question replaces it.
void ChartPlot::reloadData() {
    loaded_ = false;
    setNeedsDisplay();
}

void ChartPlot::loadIfNeeded() {
    if (loaded_) return;
    // Set before the source is asked, so a source that asks for the record count while answering
    // does not start the load again.
    loaded_ = true;
    count_ = 0;
    numbers_.assign(std::size_t(numberOfFields()), {});
    labels_.clear();
    auto source = dataSource();
    if (!source) {
        // The plot kind is told even without a source, with a count of 0.
        didLoadData(nullptr, 0);
        return;
    }
    count_ = source->numberOfRecordsForPlot(*this);
    for (int field = 0; field < numberOfFields(); ++field) {
        std::vector<double>& column = numbers_[std::size_t(field)];
        if (auto run = source->numbersForPlot(*this, field, 0, count_)) {
            column = std::move(*run);
            // Makes the column exactly count_ long: with 5 records, a run of 3 gets two NaN at its
            // end and a run of 7 loses its last two.
            column.resize(count_, kNone);
        } else {
            column.resize(count_, kNone);
            for (std::size_t i = 0; i < count_; ++i)
                if (auto n = source->numberForPlot(*this, field, i)) column[i] = *n;
        }
    }
    labels_.resize(count_);
    for (std::size_t i = 0; i < count_; ++i) labels_[i] = source->dataLabelForPlot(*this, i);
    didLoadData(source.get(), count_);
}

std::size_t ChartPlot::numberOfRecords() {
    loadIfNeeded();
    return count_;
}

double ChartPlot::cachedNumber(int field, std::size_t index) {
    loadIfNeeded();
    if (field < 0 || std::size_t(field) >= numbers_.size() || index >= count_) return kNone;
    return numbers_[std::size_t(field)][index];
}

ChartTextLayerPtr ChartPlot::cachedDataLabel(std::size_t index) {
    loadIfNeeded();
    return index < labels_.size() ? labels_[index] : nullptr;
}

std::optional<ChartPlotRange> ChartPlot::plotRangeForCoordinate(ChartCoordinate coordinate) {
    int field = coordinate == ChartCoordinate::X ? 0 : 1;
    std::optional<ChartPlotRange> range;
    for (std::size_t i = 0, n = numberOfRecords(); i < n; ++i) {
        double v = cachedNumber(field, i);
        if (!std::isfinite(v)) continue;
        // Each value joins as a range of length 0: 4 and then -1 give location -1, length 5.
        if (range) range->unionPlotRange({v, 0});
        else range = ChartPlotRange{v, 0};
    }
    return range;
}

void ChartPlot::drawDataLabel(CGContext& context, std::size_t index, CGPoint position, CGPoint anchor, double rotation) {
    ChartTextLayerPtr label = cachedDataLabel(index);
    if (!label) return;
    label->drawAtPoint(context, position, anchor, rotation);
    // Boxes pile up until beginDrawingLabels clears them, so a drawing pass has to call that
    // first.
    labelFrames_.push_back({index, label->frameAtPoint(position, anchor, rotation)});
}

std::optional<std::size_t> ChartPlot::dataLabelIndexAtPoint(CGPoint point) const {
    // The last drawn is on top.
    for (auto it = labelFrames_.rbegin(); it != labelFrames_.rend(); ++it)
        if (CGRectContainsPoint(it->second, point)) return it->first;
    return std::nullopt;
}

bool ChartPlot::pointingDeviceDownEvent(CGPoint point, const ChartXYPlotSpace& space) {
    if (hidden_) return false;
    if (auto index = dataLabelIndexAtPoint(point)) {
        // Only the topmost label is offered; if it is declined, the tap goes to the plot's parts,
        // not to a label underneath.
        if (auto d = delegate(); d && d->plotDataLabelWasSelectedAtRecordIndex(*this, *index)) return true;
    }
    return handleTapOnParts(point, space);
}

double ChartPlot::presentationValue(const std::string& key, double modelValue) const {
    auto it = presentation_.find(key);
    return it == presentation_.end() ? modelValue : it->second;
}

void ChartPlot::setPresentationValue(const std::string& key, double value) {
    presentation_[key] = value;
    setNeedsDisplay();
}

// Drawing falls back to the model value from here on.
void ChartPlot::clearPresentationValue(const std::string& key) {
    presentation_.erase(key);
    setNeedsDisplay();
}
