/*
 * Links a view and a graph in both directions: graph_ names the graph, and the graph's host_
 * points back at the view. Each change of host updates both ends, so a graph is not left tied to
 * two hosting views. Size changes reach the graph through followBounds, and touches reach it as
 * points in this view's coordinates.
 */
#include "platform/chart/ChartGraphHostingView.h"

#include "platform/ui/UIGraphics.h"
#include "platform/ui/UITouch.h"

ChartGraphHostingView::ChartGraphHostingView(CGRect frame) : UIView(frame) {
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor());
}

ChartGraphHostingView::~ChartGraphHostingView() {
    // The graph can outlive this view or have moved to another one, so the back pointer is cleared
    // only while it still names this view.
    if (graph_ && graph_->host_ == this) graph_->host_ = nullptr;
}

void ChartGraphHostingView::setHostedGraph(ChartXYGraphPtr graph) {
    if (graph_ && graph_->host_ == this) graph_->host_ = nullptr;
    graph_ = std::move(graph);
    if (graph_) {
        // A graph has one host: the view that showed it until now lets go of it before this one
        // takes over.
        if (graph_->host_ && graph_->host_ != this)
            if (auto* other = dynamic_cast<ChartGraphHostingView*>(graph_->host_)) other->graph_ = nullptr;
        graph_->host_ = this;
        followBounds();
    }
    setNeedsDisplay();
}

void ChartGraphHostingView::followBounds() {
    // Only the size is passed on; the graph's own origin stays at 0,0 even if the view's bounds
    // are shifted.
    if (graph_) graph_->setBounds({{0, 0}, bounds().size});
}

void ChartGraphHostingView::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    followBounds();
}

void ChartGraphHostingView::setBounds(CGRect bounds) {
    UIView::setBounds(bounds);
    followBounds();
}

void ChartGraphHostingView::drawRect(CGRect) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!graph_ || !context) return;
    // Done again before layout so that rendering uses the bounds as they are now.
    followBounds();
    graph_->layoutAndRenderInContext(*context, safeAreaInsets());
}

void ChartGraphHostingView::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    if (graph_ && !touches.empty()) graph_->pointingDeviceDownEvent((*touches.begin())->locationInView(this));
}

void ChartGraphHostingView::touchesMoved(const std::set<UITouch*>& touches, UIEvent*) {
    if (graph_ && !touches.empty()) graph_->pointingDeviceDraggedEvent((*touches.begin())->locationInView(this));
}

void ChartGraphHostingView::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    if (graph_ && !touches.empty()) graph_->pointingDeviceUpEvent((*touches.begin())->locationInView(this));
}

void ChartGraphHostingView::touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) {
    touchesEnded(touches, event);
}
