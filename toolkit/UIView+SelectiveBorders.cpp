/*
 * Passes border settings through to a view's layer and shifts or resizes frames. Everything goes
 * through one cast, so a view with another kind of layer is left untouched.
 */
#include "toolkit/UIView+SelectiveBorders.h"

#include "toolkit/SelectiveBordersLayer.h"

namespace {

// Null when the layer is of another class, which each caller checks.
SelectiveBordersLayer* bordered(const UIView& view) { return dynamic_cast<SelectiveBordersLayer*>(view.layer()); }

}  // namespace

unsigned selectiveBorderFlag(const UIView& view) {
    auto* layer = bordered(view);
    // The fallback flag for a view without such a layer.
    return layer ? layer->selectiveBorderFlag() : 15;
}

void setSelectiveBorderFlag(UIView& view, unsigned flag) {
    if (auto* layer = bordered(view)) {
        layer->setSelectiveBorderFlag(flag);
        // Requests a redraw so that the new setting shows.
        view.setNeedsDisplay();
    }
}

UIColor selectiveBordersColor(const UIView& view) {
    auto* layer = bordered(view);
    return layer ? layer->selectiveBordersColor() : UIColor::blackColor();
}

void setSelectiveBordersColor(UIView& view, const UIColor& color) {
    if (auto* layer = bordered(view)) {
        layer->setSelectiveBordersColor(color);
        view.setNeedsDisplay();
    }
}

double selectiveBordersWidth(const UIView& view) {
    auto* layer = bordered(view);
    return layer ? layer->selectiveBordersWidth() : 0;
}

void setSelectiveBordersWidth(UIView& view, double width) {
    if (auto* layer = bordered(view)) {
        layer->setSelectiveBordersWidth(width);
        view.setNeedsDisplay();
    }
}

// A negative d moves the view up; the size stays.
void moveByHeight(UIView& view, double d) {
    CGRect frame = view.frame();
    frame.origin.y += d;
    view.setFrame(frame);
}

void changeHeight(UIView& view, double d) {
    CGRect frame = view.frame();
    // The top edge stays put, and a negative d shrinks the view with no lower limit here.
    frame.size.height += d;
    view.setFrame(frame);
}
