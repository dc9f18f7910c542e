/*
 * Shows menu entries as cells of a collection view that scrolls sideways, with the bar serving as
 * its own delegate and data source. The factory creates the bar, fills it, adds the two end signs
 * and puts it into the screen's view. Each layout pass pins the signs to the visible ends and
 * shows them only where entries run past. A tap on an entry opens its child menu in a popup, which
 * the bar holds until it reports its dismissal, and then runs the entry's handler.
 */
#include "screens/MenuBarView.h"

#include <algorithm>

#include "foundation/DeviceHelper.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "platform/ui/UIApplication.h"
#include "screens/VerticalMenuViewController.h"

namespace {

// Measuring and drawing both take the font from here; with different fonts the texts would not fit
// their cells.
UIFont barFont() {
    auto style = QuorAppDelegate::ApplicationDelegate()->currentStyle();
    return style ? style->RowLabelHeaderFont() : UIFont::systemFontOfSize(15);
}

double topInset() { return DeviceHelper::safeArea().y; }

// The bottom-left corner of an entry as it shows (the bar slid or not), in the view a popup
// lies on: the first window's first subview. The screen need not stand at that view's origin:
// held sideways, a notched phone's screens stand in by the notch's strip.
CGPoint popupPointUnder(UIView& entry) {
    const CGPoint onScreen = entry.convertPointToView({0, entry.bounds().size.height}, nullptr);
    const auto& windows = UIApplication::sharedApplication().windows();
    if (windows.empty() || windows.front()->subviews().empty()) return onScreen;
    return windows.front()->subviews().front()->convertPointFromView(onScreen, nullptr);
}

}  // namespace

MenuBarViewPtr MenuBarView::initWithViewController(const UIViewControllerPtr& viewController, std::vector<MenuItemPtr> menuItems,
                                                   UIColor color) {
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setScrollDirection(UICollectionViewScrollDirection::Horizontal);
    layout->setSectionInset({0, 5, 0, 5});
    layout->setMinimumInteritemSpacing(20);
    layout->setMinimumLineSpacing(20);
    const CGRect frame = CGRectMake(0, topInset(), viewController->view()->bounds().size.width, barHeight);
    auto bar = std::make_shared<MenuBarView>(frame, layout);
    bar->menuItems_ = std::move(menuItems);
    bar->viewController_ = viewController;
    bar->barColor_ = color;
    bar->setBackgroundColor(color);
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    bar->registerClass(Class<UICollectionViewCell>::of<UICollectionViewCell>(), VerticalMenuViewController::cellIdentifier);
    // The bar can be handed out as its own delegate only here, once make_shared owns it, and not
    // from its constructor.
    bar->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(bar));
    bar->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(bar));
    // Must follow the setting of barColor_, which the signs copy when they are made.
    bar->addMoreHints();
    viewController->view()->addSubview(bar);
    return bar;
}

MenuBarViewPtr MenuBarView::initWithViewController(const UIViewControllerPtr& viewController, std::vector<MenuItemPtr> menuItems) {
    return initWithViewController(viewController, std::move(menuItems), UIColor::darkGrayColor());
}

void MenuBarView::addMoreHints() {
    auto style = QuorAppDelegate::ApplicationDelegate()->currentStyle();
    const UIColor chevron = style ? style->buttonTitleColor() : UIColor::whiteColor();
    // The sign belongs to the bar, so a strong pointer in its handler would form a cycle and the
    // bar would never be freed.
    std::weak_ptr<MenuBarView> weak = std::static_pointer_cast<MenuBarView>(self());
    for (const MenuBarMoreHint::Side side : {MenuBarMoreHint::Side::Leading, MenuBarMoreHint::Side::Trailing}) {
        auto hint = std::make_shared<MenuBarMoreHint>(side, barColor_, chevron);
        // Hidden until the first layout pass knows whether entries run past this end.
        hint->setHidden(true);
        hint->addTarget(
            [weak, side](UIControl&) {
                if (auto bar = weak.lock()) bar->slideToward(side);
            },
            UIControlEventTouchUpInside);
        // Cells stay behind the views added to the bar.
        addSubview(hint);
        (side == MenuBarMoreHint::Side::Leading ? moreBefore_ : moreAfter_) = hint;
    }
}

void MenuBarView::layoutSubviews() {
    // A scroll view lays out again as its bounds move, so the signs are placed anew while the bar
    // slides.
    UICollectionView::layoutSubviews();
    placeMoreHints();
}

void MenuBarView::placeMoreHints() {
    // A layout pass can come before addMoreHints has made the signs.
    if (!moreBefore_ || !moreAfter_) return;
    // The bar's bounds are the shown part of the entries: a sign at each end they run past.
    const CGRect shown = bounds();
    const double low = minimumContentOffset().x, high = maximumContentOffset().x;
    // Subviews scroll with the content, so the signs are placed at the shown part's edges. Slid to
    // 100 in a bar 320 wide, they stand at 100 and at 384, which is 420 less 36.
    const CGRect before = CGRectMake(CGRectGetMinX(shown), 0, MenuBarMoreHint::width, shown.size.height);
    const CGRect after = CGRectMake(CGRectGetMaxX(shown) - MenuBarMoreHint::width, 0, MenuBarMoreHint::width, shown.size.height);
    // Frames are set only on a real change, so that placing the signs does not itself ask for
    // further layout.
    if (moreBefore_->frame() != before) moreBefore_->setFrame(before);
    if (moreAfter_->frame() != after) moreAfter_->setFrame(after);
    // Half a point of tolerance keeps rounding in the offset from leaving a sign up at the very
    // end.
    moreBefore_->setHidden(shown.origin.x <= low + 0.5);
    moreAfter_->setHidden(shown.origin.x >= high - 0.5);
}

void MenuBarView::slideToward(MenuBarMoreHint::Side side) {
    // A step is the width between the signs, so entries hidden under a sign come into the open:
    // 320 gives 248. The floor of 1 keeps the direction right in a very narrow bar.
    const double page = std::max(1.0, bounds().size.width - 2 * MenuBarMoreHint::width);
    const double x = contentOffset().x + (side == MenuBarMoreHint::Side::Trailing ? page : -page);
    setContentOffset({std::clamp(x, minimumContentOffset().x, maximumContentOffset().x), contentOffset().y}, true);
}

void MenuBarView::resetFrame() {
    const double width = superview() ? superview()->bounds().size.width : frame().size.width;
    setFrame(CGRectMake(0, topInset(), width, barHeight));
}

void MenuBarView::dismissPopup() {
    if (popover_) popover_->dismissPopoverAnimated(true);
}

void MenuBarView::SimplePopoverControllerDidDismissPopover(SimplePopupViewController& popup) {
    // A late report from an earlier popup must not release the one that has replaced it.
    if (popover_.get() == &popup) popover_.reset();
}

std::int64_t MenuBarView::numberOfItemsInSection(UICollectionView&, std::int64_t) { return std::int64_t(menuItems_.size()); }

std::optional<CGSize> MenuBarView::sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath& indexPath) {
    const MenuItem& item = *menuItems_.at(std::size_t(indexPath.item()));
    const double width = VerticalMenuViewController::textSize(item.text, barFont()).width;
    return CGSize{width + (item.image.empty() ? 0 : MenuItemImageWidth), barHeight};
}

UICollectionViewCellPtr MenuBarView::cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) {
    UICollectionViewCellPtr cell = collectionView.dequeueReusableCellWithReuseIdentifier(VerticalMenuViewController::cellIdentifier, indexPath);
    // The size method returns a value for each valid index, so it can be dereferenced directly; an
    // index out of range throws from at() instead.
    const CGSize size = *sizeForItemAtIndexPath(collectionView, *collectionViewLayout(), indexPath);
    VerticalMenuViewController::showItem(*cell, *menuItems_.at(std::size_t(indexPath.item())), size,
                                         {barFont(), NSTextAlignment::Center, false, barColor_});
    return cell;
}

void MenuBarView::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) {
    if (indexPath.item() < 0 || std::size_t(indexPath.item()) >= menuItems_.size()) return;
    // A pointer of its own keeps the entry alive even if the handler brings the bar down.
    MenuItemPtr item = menuItems_[std::size_t(indexPath.item())];
    auto screen = viewController_.lock();
    // The qualified call asks the collection view for the cell already on display; the bar's own
    // method of that name would dequeue another. It gives null for an entry that is not showing,
    // and then no popup opens.
    UICollectionViewCellPtr cell = UICollectionView::cellForItemAtIndexPath(indexPath);
    if (!item->childs.empty() && screen && cell) {
        auto menu = VerticalMenuViewController::initWithMenuItems(item->childs, self(), barColor_);
        popover_ = SimplePopupViewController::initWithViewController(menu, menu->menuSize());
        popover_->setDelegate(std::static_pointer_cast<SimplePopoverControllerDelegate>(
            std::static_pointer_cast<MenuBarView>(self())));
        popover_->presentPopoverFromPoint(popupPointUnder(*cell));
    }
    // Runs for entries with a child menu too, after their popup has been presented.
    if (item->menuItemHandler) item->menuItemHandler(*item);
}
