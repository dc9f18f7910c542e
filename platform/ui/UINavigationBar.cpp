#include "platform/ui/UINavigationBar.h"

#include <algorithm>

#include "platform/ui/UIGraphics.h"

namespace {

constexpr double kEdge = 8;
constexpr double kGap = 6;

// The back chevron, drawn once as a template image.
UIImagePtr chevron() {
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
    dirty_ = true;
    setNeedsLayout();
}

void UINavigationBar::setItems(std::vector<std::shared_ptr<UINavigationItem>> items, bool) {
    for (auto& item : items_) item->setChangeHandler(nullptr);
    items_ = std::move(items);
    if (!items_.empty()) items_.back()->setChangeHandler(changeHandler());
    dirty_ = true;
    setNeedsLayout();
}

// Items may outlive the bar: they hold it weakly.
std::function<void()> UINavigationBar::changeHandler() {
    std::weak_ptr<Object> weak = weak_from_this();
    return [weak] {
        if (auto bar = std::dynamic_pointer_cast<UINavigationBar>(weak.lock())) {
            bar->dirty_ = true;
            bar->setNeedsLayout();
        }
    };
}

void UINavigationBar::rebuild() {
    dirty_ = false;
    if (backButton_) backButton_->removeFromSuperview();
    backButton_.reset();
    for (auto& v : leftViews_) v->removeFromSuperview();
    for (auto& v : rightViews_) v->removeFromSuperview();
    if (titleView_) titleView_->removeFromSuperview();
    leftViews_.clear();
    rightViews_.clear();
    titleView_.reset();
    titleLabel_->removeFromSuperview();
    UINavigationItem* top = topItem();
    if (!top) return;
    for (const auto& item : top->leftBarButtonItems()) {
        item->setChangeHandler(changeHandler());
        if (auto v = item->makeView(this)) leftViews_.push_back(v);
    }
    for (const auto& item : top->rightBarButtonItems()) {
        item->setChangeHandler(changeHandler());
        if (auto v = item->makeView(this)) rightViews_.push_back(v);
    }
    UINavigationItem* back = backItem();
    bool showBack = back && !top->hidesBackButton() && (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton());
    if (showBack) {
        std::string title = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
        if (title.empty() || utf16Length(title) > 14) title = "Back";
        backButton_ = UIButton::buttonWithType(UIButtonType::System);
        backButton_->setTitle(title, UIControlStateNormal);
        backButton_->setImage(chevron(), UIControlStateNormal);
        backButton_->titleLabel()->setFont(UIFont::systemFontOfSize(17));
        backButton_->setTitleEdgeInsets({0, 6, 0, -6});
        backButton_->setAccessibilityLabel("Back");
        std::weak_ptr<UIView> weak = self();
        backButton_->addTarget(
            [weak](UIControl&) {
                auto bar = std::static_pointer_cast<UINavigationBar>(weak.lock());
                if (bar && bar->backAction_) bar->backAction_();
            },
            UIControlEventTouchUpInside);
        CGSize s = backButton_->sizeThatFits(CGSizeZero);
        backButton_->setFrame(CGRectMake(0, 0, s.width + 12, 44));
        backButton_->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Left);
        addSubview(backButton_);
    }
    for (auto& v : leftViews_) addSubview(v);
    for (auto& v : rightViews_) addSubview(v);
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
    if (dirty_) rebuild();
    CGRect b = bounds();
    double left = kEdge, right = b.size.width - kEdge;
    auto place = [&](UIView* v, double x) {
        CGRect f = v->frame();
        double h = std::min(f.size.height, b.size.height);
        v->setFrame(CGRectMake(x, (b.size.height - h) / 2, f.size.width, h));
    };
    if (backButton_) {
        place(backButton_.get(), left);
        left += backButton_->frame().size.width + kGap;
    }
    for (auto& v : leftViews_) {
        place(v.get(), left);
        left += v->frame().size.width + kGap;
    }
    for (auto& v : rightViews_) {
        right -= v->frame().size.width;
        place(v.get(), right);
        right -= kGap;
    }
    // The title sits in the middle of the bar, moved aside only as far as the items need.
    UIView* title = titleView_ ? titleView_.get() : titleLabel_.get();
    if (title->superview() == this) {
        double width = titleView_ ? titleView_->frame().size.width : titleLabel_->sizeThatFits(CGSizeZero).width;
        double height = titleView_ ? std::min(titleView_->frame().size.height, b.size.height) : b.size.height;
        double space = std::max(0.0, right - left);
        width = std::min(width, space);
        double x = (b.size.width - width) / 2;
        x = std::clamp(x, left, std::max(left, right - width));
        title->setFrame(CGRectMake(x, (b.size.height - height) / 2, width, height));
    }
}

void UINavigationBar::drawRect(CGRect) {
    CGContext* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    // Up to the top of the window, behind the status bar.
    double above = 0;
    if (window()) above = std::max(0.0, convertPointToView(CGPointZero, nullptr).y);
    CGRect area = CGRectMake(0, -above, bounds().size.width, bounds().size.height + above);
    if (backgroundImage_) {
        backgroundImage_->drawInRect(*c, area);
    } else {
        UIColor color = barTintColor_.value_or(barStyle_ == UIBarStyle::Black ? UIColor::colorWithWhite(0.1, 1)
                                                                                : UIColor::colorWithWhite(0.97, 1));
        if (!barTintColor_ || !translucent_) color = color.colorWithAlphaComponent(1);
        color.fill(*c, area);
    }
    c->setFillColor({0, 0, 0, 0.3});
    c->fillRect(CGRectMake(0, bounds().size.height - 0.5, bounds().size.width, 0.5));
}

std::string UINavigationBar::accessibilityLabel() const {
    std::string own = UIView::accessibilityLabel();
    if (!own.empty()) return own;
    return topItem() ? topItem()->title() : std::string();
}
