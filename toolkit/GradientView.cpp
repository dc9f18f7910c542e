/*
 * Turns a list of colours into a gradient once, when the list changes, and paints that stored
 * gradient across the view's full width on each draw.
 */
#include "toolkit/GradientView.h"

#include "platform/ui/UIGraphics.h"

GradientView::GradientView(CGRect frame) : UIView(frame) {}

void GradientView::setColors(const std::vector<UIColor>& colors) {
    if (colors == colors_ || colors.size() < 2) return;
    colors_ = colors;
    std::vector<CGColor> stops;
    for (const UIColor& color : colors_) {
        double red = 0, green = 0, blue = 0, alpha = 1;
        color.getRed(&red, &green, &blue, &alpha);
        // The colour's own alpha is read but replaced by 1.
        stops.push_back({red, green, blue, 1});
    }
    gradient_ = CGGradient::createWithColors(stops);
    setNeedsDisplay();
}

void GradientView::drawRect(CGRect rect) {
    CGContext* context = UIGraphicsGetCurrentContext();
    // Until a list of two or more colours has been accepted there is no gradient to draw.
    if (context && gradient_) {
        context->saveGState();
        context->clipToRect(bounds());
        context->drawLinearGradient(*gradient_, {0, 0}, {bounds().size.width, 0});
        context->restoreGState();
    }
    UIView::drawRect(rect);
}
