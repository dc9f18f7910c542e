/*
 * Shows the top navigation item as a row of views and paints the bar behind them. Changes to the
 * items or title attributes set dirty_ and ask for layout; the next layoutSubviews then calls
 * rebuild, which throws the old views away and makes new ones, before it places anything.
 * Positions come from two cursors, left and right, that close in from the edges as views are
 * placed, and the title gets what remains between them. Change handlers and the back button reach
 * the bar through weak pointers, so neither keeps it alive.
 */
#include "platform/ui/UINavigationBar.h"

#include <algorithm>

#include "platform/ui/UIGraphics.h"

namespace {

// Space between the safe area's edge and the outermost view.
constexpr double kEdge = 8;
// Space kept after each placed view, towards the middle.
constexpr double kGap = 6;

// The back chevron, drawn once as a template image.
UIImagePtr chevron() {
    // Built on the first call and shared by all bars from then on. The path stays at least 2
    // points from the bitmap's edges, so half of the 3 point stroke still fits. As a template only
    // its alpha counts, which makes the black arbitrary.
    static UIImagePtr image = [] {
        Bitmap bitmap(13, 21);
        CGContext c(bitmap);
        c.setStrokeColor({0, 0, 0, 1});
        c.setLineWidth(3);
        c.setLineCap(CGLineCap::Round);
        c.beginPath();
        c.moveTo(11, 2);
        c.lineTo(2.5, 10.5);
        c.lineTo(11, 19);
        c.strokePath();
        return std::make_shared<UIImage>(bitmap, 1)->imageWithRenderingMode(UIImageRenderingMode::AlwaysTemplate);
    }();
    return image;
}

}  // namespace

UINavigationBar::UINavigationBar(CGRect frame) : UIView(frame) {
    // The label lives as long as the bar and is reused, but it becomes a subview only when rebuild
    // finds a top item without a title view.
    titleLabel_ = std::make_shared<UILabel>();
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(17));
    titleLabel_->setTextAlignment(NSTextAlignment::Center);
}

UINavigationBar::~UINavigationBar() {
    for (auto& item : items_) item->setChangeHandler(nullptr);
}

void UINavigationBar::setBarTintColor(std::optional<UIColor> color) {
    noteExplicitlySet("barTintColor");
    barTintColor_ = std::move(color);
    setNeedsDisplay();
    setNeedsLayout();
}

void UINavigationBar::setTitleTextAttributes(NSTextAttributes attributes) {
    noteExplicitlySet("titleTextAttributes");
    titleAttributes_ = std::move(attributes);
    // The attributes are applied in rebuild, so layout alone would not show them.
    dirty_ = true;
    setNeedsLayout();
}

void UINavigationBar::setItems(std::vector<std::shared_ptr<UINavigationItem>> items, bool) {
    // Clear the old handlers before setting the new one: an item may be in both lists, and in the
    // other order it would lose its handler when it is the top item again.
    for (auto& item : items_) item->setChangeHandler(nullptr);
    items_ = std::move(items);
    if (!items_.empty()) items_.back()->setChangeHandler(changeHandler());
    dirty_ = true;
    setNeedsLayout();
}

// Items may outlive the bar: they hold it weakly.
std::function<void()> UINavigationBar::changeHandler() {
    std::weak_ptr<Object> weak = weak_from_this();
    // The handler only marks the bar, so several changes in a row lead to one rebuild at the next
    // layout. The bar has to be owned by a shared_ptr, or the weak pointer is empty and the
    // handler does nothing.
    return [weak] {
        if (auto bar = std::dynamic_pointer_cast<UINavigationBar>(weak.lock())) {
            bar->dirty_ = true;
            bar->setNeedsLayout();
        }
    };
}

// Replaces all the item views with fresh ones for the current top item; positions are left to
// layoutSubviews. The flag is cleared first, so that a change reported while the views are being
// made marks the bar again and is not lost.
void UINavigationBar::rebuild() {
    dirty_ = false;
    if (backButton_) backButton_->removeFromSuperview();
    backButton_.reset();
    // The slots are the bar's record of these views, so the views leave the bar before the slots
    // are cleared. Spaces have no view to remove.
    for (auto& slot : leftViews_)
        if (slot.view) slot.view->removeFromSuperview();
    for (auto& slot : rightViews_)
        if (slot.view) slot.view->removeFromSuperview();
    if (titleView_) titleView_->removeFromSuperview();
    leftViews_.clear();
    rightViews_.clear();
    titleView_.reset();
    titleLabel_->removeFromSuperview();
    UINavigationItem* top = topItem();
    // Without items the bar stays empty, with even the title label taken out.
    if (!top) return;
    for (const auto& item : top->leftBarButtonItems()) {
        item->setChangeHandler(changeHandler());
        UIViewPtr v = item->makeView(this);
        // Spaces are kept although they have no view, because layoutSubviews needs their place in
        // the order. Any other item that makes no view is dropped.
        if (v || item->isFixedSpace() || item->isFlexibleSpace()) leftViews_.push_back({item, v});
    }
    for (const auto& item : top->rightBarButtonItems()) {
        item->setChangeHandler(changeHandler());
        UIViewPtr v = item->makeView(this);
        if (v || item->isFixedSpace() || item->isFlexibleSpace()) rightViews_.push_back({item, v});
    }
    UINavigationItem* back = backItem();
    // Left items take the back button's place unless the top item says they supplement it. With
    // fewer than two items there is nothing to go back to.
    bool showBack = back && !top->hidesBackButton() && (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton());
    if (showBack) {
        // The title of the item below's own back item wins over that item's title. An empty title,
        // or one of more than 14 UTF-16 units, becomes "Back": "Settings" has 8 and stays.
        std::string title = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
        if (title.empty() || utf16Length(title) > 14) title = "Back";
        backButton_ = UIButton::buttonWithType(UIButtonType::System);
        backButton_->setTitle(title, UIControlStateNormal);
        backButton_->setImage(chevron(), UIControlStateNormal);
        backButton_->titleLabel()->setFont(UIFont::systemFontOfSize(17));
        // Opposite insets move the title 6 points to the right, away from the chevron, without
        // narrowing it.
        backButton_->setTitleEdgeInsets({0, 6, 0, -6});
        backButton_->setAccessibilityLabel("Back");
        if (const UIBarButtonItemPtr& item = back->backBarButtonItem())
            if (UIImagePtr background = item->backButtonBackgroundImageForState(UIControlStateNormal))
                backButton_->setBackgroundImage(std::move(background), UIControlStateNormal);
        // The bar owns the button, so a strong pointer in the button's action would form a cycle
        // and keep both alive. backAction_ is looked up at the touch, so an action set after the
        // button was made works too.
        std::weak_ptr<UIView> weak = self();
        backButton_->addTarget(
            [weak](UIControl&) {
                auto bar = std::static_pointer_cast<UINavigationBar>(weak.lock());
                if (bar && bar->backAction_) bar->backAction_();
            },
            UIControlEventTouchUpInside);
        // Measured only after title, image and font are set, since the width depends on them.
        CGSize s = backButton_->sizeThatFits(CGSizeZero);
        backButton_->setFrame(CGRectMake(0, 0, s.width + 12, 44));
        backButton_->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Left);
        addSubview(backButton_);
    }
    for (auto& slot : leftViews_)
        if (slot.view) addSubview(slot.view);
    for (auto& slot : rightViews_)
        if (slot.view) addSubview(slot.view);
    if (top->titleView()) {
        titleView_ = top->titleView();
        addSubview(titleView_);
    } else {
        titleLabel_->setText(top->title());
        if (titleAttributes_.font) titleLabel_->setFont(*titleAttributes_.font);
        UIColor defaultColor = barStyle_ == UIBarStyle::Black ? UIColor::whiteColor() : UIColor::blackColor();
        titleLabel_->setTextColor(titleAttributes_.foregroundColor.value_or(defaultColor));
        addSubview(titleLabel_);
    }
}

void UINavigationBar::layoutSubviews() {
    // Must come first: the code below measures and moves the views that rebuild makes.
    if (dirty_) rebuild();
    CGRect b = bounds();
    // The bar reaches the screen's edges; its items stay beside a notch.
    const UIEdgeInsets safe = safeAreaInsets();
    double left = safe.left + kEdge, right = b.size.width - safe.right - kEdge;
    // Moves a view to x and centres it vertically, keeping its width and capping its height at the
    // bar's: a view 30 high in a bar of 44 gets y = 7.
    auto place = [&](UIView* v, double x) {
        CGRect f = v->frame();
        double h = std::min(f.size.height, b.size.height);
        v->setFrame(CGRectMake(x, (b.size.height - h) / 2, f.size.width, h));
    };
    if (backButton_) {
        place(backButton_.get(), left);
        left += backButton_->frame().size.width + kGap;
    }
    // Fixed spaces keep their width; flexible spaces share what is left between their group
    // and the title in the middle.
    UIView* titleShown = titleView_ ? titleView_.get() : titleLabel_.get();
    double titleWidth = 0;
    if (titleShown->superview() == this)
        titleWidth = titleView_ ? titleView_->frame().size.width : titleLabel_->sizeThatFits(CGSizeZero).width;
    // Adds up the width a group takes without its flexible spaces, counting a gap after each view,
    // and reports how many flexible spaces there are.
    auto natural = [](const std::vector<Slot>& slots, int& flexible) {
        double width = 0;
        flexible = 0;
        for (const Slot& slot : slots) {
            if (slot.item && slot.item->isFlexibleSpace()) ++flexible;
            else if (slot.item && slot.item->isFixedSpace()) width += slot.item->width();
            else if (slot.view) width += slot.view->frame().size.width + kGap;
        }
        return width;
    };
    int leftFlexible = 0, rightFlexible = 0;
    const double leftNatural = natural(leftViews_, leftFlexible), rightNatural = natural(rightViews_, rightFlexible);
    const double middle = safe.left + (b.size.width - safe.left - safe.right) / 2;
    // With the middle at 160 and a title 100 wide, the title starts at 110. From left = 8, a view
    // of 44 and its gap of 6 leave 110 - 8 - 50 = 52 for the flexible spaces to share. A crowded
    // group gets 0, never a negative share.
    const double leftShare = leftFlexible ? std::max(0.0, middle - titleWidth / 2 - left - leftNatural) / leftFlexible : 0;
    const double rightShare = rightFlexible ? std::max(0.0, right - rightNatural - middle - titleWidth / 2) / rightFlexible : 0;
    for (auto& slot : leftViews_) {
        if (slot.item && slot.item->isFlexibleSpace()) left += leftShare;
        else if (slot.item && slot.item->isFixedSpace()) left += slot.item->width();
        else if (slot.view) {
            place(slot.view.get(), left);
            left += slot.view->frame().size.width + kGap;
        }
    }
    // Works from the right edge inwards, so the first right item ends up outermost.
    for (auto& slot : rightViews_) {
        if (slot.item && slot.item->isFlexibleSpace()) right -= rightShare;
        else if (slot.item && slot.item->isFixedSpace()) right -= slot.item->width();
        else if (slot.view) {
            right -= slot.view->frame().size.width;
            place(slot.view.get(), right);
            right -= kGap;
        }
    }
    // The title sits in the middle of the bar, moved aside only as far as the items need.
    UIView* title = titleView_ ? titleView_.get() : titleLabel_.get();
    if (title->superview() == this) {
        double width = titleView_ ? titleView_->frame().size.width : titleLabel_->sizeThatFits(CGSizeZero).width;
        double height = titleView_ ? std::min(titleView_->frame().size.height, b.size.height) : b.size.height;
        double space = std::max(0.0, right - left);
        width = std::min(width, space);
        double x = middle - width / 2;
        // With middle 160 and left 120, a title 100 wide would start at 110 and is moved to 120.
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires, when the two groups meet or overlap.
        x = std::clamp(x, left, std::max(left, right - width));
        title->setFrame(CGRectMake(x, (b.size.height - height) / 2, width, height));
    }
}

void UINavigationBar::drawRect(CGRect) {
    CGContext* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    // Up to the top of the window, behind the status bar.
    double above = 0;
    // The bar's distance from the window's top: a bar at y = 20 paints from -20 and is 20 points
    // taller than its bounds.
    if (window()) above = std::max(0.0, convertPointToView(CGPointZero, nullptr).y);
    CGRect area = CGRectMake(0, -above, bounds().size.width, bounds().size.height + above);
    if (backgroundImage_) {
        backgroundImage_->drawInRect(*c, area);
    } else {
        UIColor color = barTintColor_.value_or(barStyle_ == UIBarStyle::Black ? UIColor::colorWithWhite(0.1, 1)
                                                                                : UIColor::colorWithWhite(0.97, 1));
        // Only a bar tint on a translucent bar keeps its own alpha; in all other cases the colour
        // is made opaque.
        if (!barTintColor_ || !translucent_) color = color.colorWithAlphaComponent(1);
        color.fill(*c, area);
    }
    // A half point line along the bottom edge, drawn last so that it lies over the image or
    // colour.
    c->setFillColor({0, 0, 0, 0.3});
    c->fillRect(CGRectMake(0, bounds().size.height - 0.5, bounds().size.width, 0.5));
}

std::string UINavigationBar::accessibilityLabel() const {
    // A label set on the bar itself wins over the top item's title; without items the result is
    // empty.
    std::string own = UIView::accessibilityLabel();
    if (!own.empty()) return own;
    return topItem() ? topItem()->title() : std::string();
}
