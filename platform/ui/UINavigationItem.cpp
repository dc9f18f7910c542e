/*
 * Stores the bar contents of one controller and reports writes through a single path, changed().
 * The setters store first and notify afterwards, so a handler that reads the item back sees the
 * new value.
 */
#include "platform/ui/UINavigationItem.h"

#include "platform/ui/UIViewController.h"

std::string UINavigationItem::title() const {
    // An own title that is set but empty still wins; only an unset one falls through to the
    // controller.
    if (title_) return *title_;
    return controller_ ? controller_->title() : std::string();
}

void UINavigationItem::changed() {
    UIView::noteDisplayChange();
    if (onChange_) onChange_();
}

void UINavigationItem::setTitle(std::optional<std::string> title) { title_ = std::move(title); changed(); }
void UINavigationItem::setTitleView(UIViewPtr view) { titleView_ = std::move(view); changed(); }
void UINavigationItem::setLeftBarButtonItems(std::vector<UIBarButtonItemPtr> items, bool) { left_ = std::move(items); changed(); }
void UINavigationItem::setRightBarButtonItems(std::vector<UIBarButtonItemPtr> items, bool) { right_ = std::move(items); changed(); }

// A null item becomes an empty list, so it clears the left side instead of storing a null entry.
void UINavigationItem::setLeftBarButtonItem(UIBarButtonItemPtr item, bool animated) {
    std::vector<UIBarButtonItemPtr> items;
    if (item) items.push_back(std::move(item));
    setLeftBarButtonItems(std::move(items), animated);
}

void UINavigationItem::setRightBarButtonItem(UIBarButtonItemPtr item, bool animated) {
    std::vector<UIBarButtonItemPtr> items;
    if (item) items.push_back(std::move(item));
    setRightBarButtonItems(std::move(items), animated);
}

void UINavigationItem::setBackBarButtonItem(UIBarButtonItemPtr item) { back_ = std::move(item); changed(); }
void UINavigationItem::setHidesBackButton(bool hides, bool) { hidesBackButton_ = hides; changed(); }
void UINavigationItem::setLeftItemsSupplementBackButton(bool supplement) { supplementBack_ = supplement; changed(); }
