#include "screens/BarUnderlayView.h"

#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIWindow.h"

std::shared_ptr<BarUnderlayView> BarUnderlayView::addBehind(const UIViewPtr& bar) { return add(bar, true); }

std::shared_ptr<BarUnderlayView> BarUnderlayView::addBeside(const UIViewPtr& bar) { return add(bar, false); }

std::shared_ptr<BarUnderlayView> BarUnderlayView::add(const UIViewPtr& bar, bool fromTop) {
    auto underlay = std::make_shared<BarUnderlayView>();
    underlay->bar_ = bar;
    underlay->fromTop_ = fromTop;
    // It only draws: touches in the bands go where they went before.
    underlay->setUserInteractionEnabled(false);
    if (UIView* superview = bar ? bar->superview() : nullptr) superview->insertSubview(underlay, 0);
    return underlay;
}

void BarUnderlayView::drawRect(CGRect) {
    const UIViewPtr bar = bar_.lock();
    CGContext* context = UIGraphicsGetCurrentContext();
    UIWindow* window = this->window();
    if (!bar || bar->isHidden() || bar->superview() != superview() || !context || !window) return;
    const std::optional<UIColor> colour = bar->backgroundColor();
    if (!colour) return;
    // Drawn beyond its own (empty) bounds, as the navigation bar draws up behind the status bar.
    const CGRect barOnScreen = bar->convertRectToView(bar->bounds(), nullptr);
    const double top = fromTop_ ? 0 : CGRectGetMinY(barOnScreen);
    const CGRect band = CGRectMake(0, top, window->bounds().size.width, CGRectGetMaxY(barOnScreen) - top);
    colour->fill(*context, convertRectFromView(band, nullptr));
}
