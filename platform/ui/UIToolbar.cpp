/*
 * Places a row of bar items from left to right and paints the bar behind them. New items, or a
 * change an item reports, only mark the bar dirty and ask for layout; the next layoutSubviews
 * rebuilds the item views and then positions them, so several changes can share one rebuild. After
 * a rebuild items_ and views_ match index by index.
 */
#include "platform/ui/UIToolbar.h"

#include <algorithm>

#include "platform/ui/UIDevice.h"
#include "platform/ui/UIGraphics.h"

UIToolbar::UIToolbar(CGRect frame) : UIView(frame) {}

UIToolbar::~UIToolbar() {
    for (auto& item : items_) item->setChangeHandler(nullptr);
}

void UIToolbar::setItems(std::vector<UIBarButtonItemPtr> items, bool) {
    // Old handlers go before new ones are set; the other way round, an item in both lists would
    // end up with none.
    for (auto& item : items_) item->setChangeHandler(nullptr);
    items_ = std::move(items);
    // Items may outlive the toolbar: they hold it weakly.
    std::weak_ptr<Object> weak = weak_from_this();
    for (auto& item : items_)
        item->setChangeHandler([weak] {
            // The lock fails once the bar is gone, or if no shared_ptr owned it when setItems ran,
            // and the change is ignored.
            if (auto bar = std::dynamic_pointer_cast<UIToolbar>(weak.lock())) {
                bar->dirty_ = true;
                bar->setNeedsLayout();
            }
        });
    dirty_ = true;
    setNeedsLayout();
}

void UIToolbar::setBarTintColor(std::optional<UIColor> color) {
    noteExplicitlySet("barTintColor");
    barTintColor_ = std::move(color);
    setNeedsDisplay();
}

void UIToolbar::rebuild() {
    // Cleared first, so a change reported while the views are being made marks the bar again.
    dirty_ = false;
    for (auto& v : views_)
        if (v) v->removeFromSuperview();
    views_.clear();
    for (const auto& item : items_) {
        UIViewPtr v = item->makeView(this);
        if (v) addSubview(v);
        // Null views are kept too, since layoutSubviews looks up views_[i] for items_[i].
        views_.push_back(v);
    }
}

void UIToolbar::layoutSubviews() {
    if (dirty_) rebuild();
    // The bar reaches the screen's edges; its items stay beside a notch.
    const UIEdgeInsets safe = safeAreaInsets();
    CGRect b = bounds();
    b.size.width = std::max(0.0, b.size.width - safe.left - safe.right);
    bool pad = UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad;
    const double edge = pad ? 20 : 12;
    double gap = pad ? 20 : 8;
    double fixed = 0, shownWidth = 0;
    int flexible = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        if (item->isFlexibleSpace()) ++flexible;
        else if (item->isFixedSpace()) fixed += item->width();
        else if (views_[i]) shownWidth += views_[i]->frame().size.width;
    }
    // The cast to int lets an empty list give -1, raised to 0, where the unsigned size would wrap
    // around.
    double gaps = std::max(0, int(items_.size()) - 1) * gap;
    // Too many items for the bar (a narrow popup): the spaces between them shrink, so that
    // every item stays on the bar and can be tapped.
    double spaceScale = 1;
    const double overflow = 2 * edge + shownWidth + fixed + gaps - b.size.width;
    // Four items on a 200 wide bar with edges of 12, views of 160 and three gaps of 8 overflow by
    // 8 of 24: the scale is 2/3 and each gap about 5.3.
    if (overflow > 0 && fixed + gaps > 0) spaceScale = std::max(0.0, 1 - overflow / (fixed + gaps));
    gap *= spaceScale;
    double free = std::max(0.0, b.size.width - 2 * edge - shownWidth - (fixed + gaps) * spaceScale);
    double each = flexible ? free / flexible : 0;
    double x = safe.left + edge;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        if (item->isFlexibleSpace()) x += each;
        else if (item->isFixedSpace()) x += item->width() * spaceScale;
        else if (const auto& v = views_[i]) {
            CGRect f = v->frame();
            // A view taller than the bar is cut to its height; a lower one is centred, 30 in 44
            // starting at 7.
            double h = std::min(f.size.height, b.size.height);
            v->setFrame(CGRectMake(x, (b.size.height - h) / 2, f.size.width, h));
            x += f.size.width;
        }
        x += gap;
    }
}

void UIToolbar::drawRect(CGRect) {
    CGContext* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGRect area = CGRectMake(0, 0, bounds().size.width, bounds().size.height + extraBottom_);
    if (backgroundImage_) {
        backgroundImage_->drawInRect(*c, area);
        // An image also replaces the hairline at the top, not just the colour.
        return;
    }
    UIColor color = barTintColor_.value_or(barStyle_ == UIBarStyle::Black ? UIColor::colorWithWhite(0.1, 1)
                                                                            : UIColor::colorWithWhite(0.97, 1));
    // The alpha is forced to 1, so a see-through tint is still painted solid.
    color.colorWithAlphaComponent(1).fill(*c, area);
    c->setFillColor({0, 0, 0, 0.3});
    c->fillRect(CGRectMake(0, 0, bounds().size.width, 0.5));
}
