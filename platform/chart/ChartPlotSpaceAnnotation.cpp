/*
 * Works out the position at each call from a plot space it does not keep alive.
 */
#include "platform/chart/ChartPlotSpaceAnnotation.h"

#include "platform/chart/ChartXYPlotSpace.h"

CGPoint ChartPlotSpaceAnnotation::contentPosition() const {
    auto space = plotSpace_.lock();
    if (!space) return {};
    CGPoint p = space->viewPointForPlotPoint(anchor_.first, anchor_.second);
    // Displacement counts y upward, the view downward: 10 from y 50 gives 40.
    return {p.x + displacement_.x, p.y - displacement_.y};
}

void ChartPlotSpaceAnnotation::drawInContext(CGContext& context) const {
    if (!content_ || plotSpace_.expired()) return;
    content_->drawAtPoint(context, contentPosition(), {0.5, 0.5}, 0);
}
