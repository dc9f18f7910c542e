/*
 * Shows a list of menu entries as a one-column collection view and runs the handler of the entry
 * that is tapped. The entries are measured as soon as the menu is made, so its size is known
 * before its view loads. The collection view is then built to that size, and every cell gets the
 * same measured item size. After a tap the entry's handler runs first, and then the menu bar or
 * screen that was passed in, held weakly, is asked to close the popup.
 */
#include "screens/VerticalMenuViewController.h"

#include <algorithm>

#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "foundation/UIImage+Themed.h"
#include "platform/ui/UIImageView.h"
#include "screens/BaseViewController.h"
#include "screens/MenuBarView.h"
#include "toolkit/ThemedLabelStyle.h"

namespace {

constexpr double minimumItemHeight = 30;
constexpr double largestImage = 20;
constexpr double spacing = 5;

// Holds one measuring function for all menus; while it is empty, textSize asks the font itself. As
// a function-local static it is created on first use, so it is ready whenever a caller first needs
// it.
VerticalMenuViewController::TextMeasure& measure() {
    static VerticalMenuViewController::TextMeasure shared;
    return shared;
}

// Both measuring and drawing ask for this font. They must agree, or a text may not fit the width
// calculated for it.
UIFont menuFont() {
    auto style = currentTheme();
    return style ? style->popupMenuFont() : UIFont::systemFontOfSize(17);
}

UIColor titleColor() {
    auto style = currentTheme();
    return style ? style->buttonTitleColor() : UIColor::whiteColor();
}

}  // namespace

CGSize VerticalMenuViewController::textSize(const std::string& text, const UIFont& font) {
    return measure() ? measure()(text, font) : font.sizeOfString(text);
}

void VerticalMenuViewController::setTextMeasure(TextMeasure textMeasure) { measure() = std::move(textMeasure); }

VerticalMenuViewControllerPtr VerticalMenuViewController::initWithMenuItems(std::vector<MenuItemPtr> menuItems,
                                                                           const std::shared_ptr<Object>& menuBar,
                                                                           UIColor backgroundColor) {
    auto menu = std::make_shared<VerticalMenuViewController>();
    menu->menuItems_ = std::move(menuItems);
    menu->menuBar_ = menuBar;
    menu->bgColor_ = std::move(backgroundColor);
    // Must come after the entries are stored, as it measures them, and before the view loads, as
    // setupCollectionView takes its frame from the result.
    menu->calculateSize();
    return menu;
}

VerticalMenuViewControllerPtr VerticalMenuViewController::initWithMenuItems(std::vector<MenuItemPtr> menuItems,
                                                                           const std::shared_ptr<Object>& menuBar) {
    return initWithMenuItems(std::move(menuItems), menuBar, UIColor::darkGrayColor());
}

void VerticalMenuViewController::calculateSize() {
    const UIFont font = menuFont();
    double width = 0;
    double height = minimumItemHeight;
    for (const MenuItemPtr& item : menuItems_) {
        const CGSize text = textSize(item->text, font);
        // An entry with an image needs the image column beside its text; the widest such sum
        // becomes the width of all entries.
        width = std::max(width, text.width + (item->image.empty() ? 0 : MenuItemImageWidth));
        if (!item->image.empty()) height = minimumItemHeight;
        height = std::max(height, text.height);
    }
    maxItemSize_ = {width, height};
    // Without entries there is nothing to show: no size.
    if (menuItems_.empty()) {
        menuSize_ = CGSizeZero;
        return;
    }
    const auto count = float(menuItems_.size());
    // Adds 10 points in each direction and a gap between neighbouring lines. Three entries of 80
    // by 30 give a width of 80 + 10 = 90 and a height of 3 * 30 + 10 + 2 * 5 = 110.
    menuSize_ = {double(float(width) + 10.0f), double(count * float(height) + 10.0f + (count - 1) * float(spacing))};
}

void VerticalMenuViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setupCollectionView();
}

void VerticalMenuViewController::setupCollectionView() {
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setScrollDirection(UICollectionViewScrollDirection::Vertical);
    layout->setSectionInset({0, 0, 0, 0});
    layout->setMinimumInteritemSpacing(spacing);
    layout->setMinimumLineSpacing(spacing);
    const CGRect frame = CGRectMake(0, 0, menuSize_.width, menuSize_.height);
    collectionView_ = std::make_shared<UICollectionView>(frame, layout);
    collectionView_->setBackgroundColor(bgColor_);
    // Lets the list widen with the view around it; insetForSectionAtIndex then centres the entries
    // in the new width.
    collectionView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    collectionView_->registerClass(Class<UICollectionViewCell>::of<UICollectionViewCell>(), cellIdentifier);
    auto me = std::static_pointer_cast<VerticalMenuViewController>(self());
    collectionView_->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(me));
    collectionView_->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(me));
    view()->setFrame(frame);
    view()->addSubview(collectionView_);
    collectionView_->reloadData();
}

std::int64_t VerticalMenuViewController::numberOfItemsInSection(UICollectionView&, std::int64_t) {
    return std::int64_t(menuItems_.size());
}

std::optional<CGSize> VerticalMenuViewController::sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&,
                                                                         const NSIndexPath&) {
    return maxItemSize_;
}

std::optional<UIEdgeInsets> VerticalMenuViewController::insetForSectionAtIndex(UICollectionView& collectionView,
                                                                              UICollectionViewLayout&, std::int64_t) {
    // The list grows with its popup: every line, the last one too, keeps its entry in the middle.
    const double side = std::max(0.0, (collectionView.bounds().size.width - maxItemSize_.width) / 2);
    // The insets leave room for exactly one entry per line. In a list 200 wide, entries of 80 get
    // 60 on each side; without the insets two would fit side by side, as 80 + 5 + 80 is 165. A
    // list narrower than an entry gets no inset.
    return UIEdgeInsets{0, side, 0, side};
}

UICollectionViewCellPtr VerticalMenuViewController::cellForItemAtIndexPath(UICollectionView& collectionView,
                                                                          const NSIndexPath& indexPath) {
    UICollectionViewCellPtr cell = collectionView.dequeueReusableCellWithReuseIdentifier(cellIdentifier, indexPath);
    showItem(*cell, *menuItems_.at(std::size_t(indexPath.item())), maxItemSize_,
             {menuFont(), NSTextAlignment::Left, true, bgColor_});
    return cell;
}

void VerticalMenuViewController::showItem(UICollectionViewCell& cell, MenuItem& item, CGSize itemSize, const CellLook& look) {
    UIView* content = cell.contentView();
    // A reused cell still carries the picture and label of the entry it showed before, which would
    // lie under the new ones. The list is copied first because removing a view changes the content
    // view's subviews. Views of other kinds stay.
    const std::vector<UIViewPtr> previous = content->subviews();
    for (const UIViewPtr& view : previous)
        if (dynamic_cast<UIImageView*>(view.get()) || dynamic_cast<UILabel*>(view.get())) view->removeFromSuperview();
    const UIColor color = titleColor();
    double x = 0;
    if (!item.image.empty()) {
        UIImagePtr image = maskImage(item.image, color);
        // The picture view centres its image without scaling it, so an image larger than 20 points
        // either way is reduced here when the look asks for it.
        if (image && look.shrinksImages && (image->size().width > largestImage || image->size().height > largestImage))
            image = resizeImage(image, {largestImage, largestImage});
        auto picture = std::make_shared<UIImageView>(CGRectMake(0, 0, MenuItemImageWidth, MenuItemImageWidth));
        picture->setContentMode(UIViewContentMode::Center);
        picture->setImage(image);
        content->addSubview(picture);
        // The label starts after the image column and loses that width, matching what
        // calculateSize added. The column stays reserved even when no image could be made.
        x = MenuItemImageWidth;
    }
    auto label = std::make_shared<UILabel>(CGRectMake(x, 0, itemSize.width - x, itemSize.height));
    label->setFont(look.font);
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextColor(color);
    label->setTextAlignment(look.alignment);
    label->setText(item.text);
    content->addSubview(label);
    cell.setBackgroundColor(look.background);
    // Set on every showing, because a reused cell may now stand for a different entry.
    item.setView(cell.self());
}

void VerticalMenuViewController::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) {
    if (indexPath.item() < 0 || std::size_t(indexPath.item()) >= menuItems_.size()) return;
    // The handler or the closer may let this menu go.
    auto keep = self();
    // This copy of the pointer keeps the entry alive while its own handler runs, even if the
    // handler lets go of the menu's list.
    MenuItemPtr item = menuItems_[std::size_t(indexPath.item())];
    if (item->menuItemHandler) item->menuItemHandler(*item);
    // Locked only after the handler has run, so if the bar or screen is gone by then, nothing is
    // closed.
    std::shared_ptr<Object> closer = menuBar_.lock();
    if (auto bar = std::dynamic_pointer_cast<MenuBarView>(closer)) {
        bar->dismissPopup();
    } else if (auto screen = std::dynamic_pointer_cast<BaseViewController>(closer)) {
        // A handler that opened a popover of its own (a form) has closed this menu's already.
        PopoverControllerPtr shown = screen->popupController();
        // Closes only when the screen's popover is this menu or the screen reports none; a
        // different popover opened by the handler stays up.
        if (!shown || shown->viewController() == this) screen->dismissPopup();
    }
}
