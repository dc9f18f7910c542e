#pragma once

// A menu bar 30 points high across the top of a screen. Choosing an entry with children opens
// them in a vertical menu in a popup just under the entry; every entry also runs its own
// handler. Entries wider than the bar slide: an end beyond which entries lie shows a sign
// (MenuBarMoreHint) over the entry cut there, which slides the bar that way when tapped.
// Main queue only.

#include <memory>
#include <vector>

#include "platform/ui/UICollectionView.h"
#include "platform/ui/UICollectionViewFlowLayout.h"
#include "platform/ui/UIViewController.h"
#include "screens/MenuBarMoreHint.h"
#include "screens/MenuItem.h"
#include "toolkit/SimplePopupViewController.h"

class MenuBarView;
using MenuBarViewPtr = std::shared_ptr<MenuBarView>;

class MenuBarView : public UICollectionView,
                    public UICollectionViewDataSource,
                    public UICollectionViewDelegateFlowLayout,
                    public SimplePopoverControllerDelegate {
public:
    static constexpr double barHeight = 30;

    // Made and added to the screen's view.
    static MenuBarViewPtr initWithViewController(const UIViewControllerPtr& viewController, std::vector<MenuItemPtr> menuItems,
                                                 UIColor color);
    // On the dark grey of the system.
    static MenuBarViewPtr initWithViewController(const UIViewControllerPtr& viewController, std::vector<MenuItemPtr> menuItems);

    MenuBarView(CGRect frame, UICollectionViewLayoutPtr layout) : UICollectionView(frame, std::move(layout)) {}
    std::string className() const override { return "MenuBarView"; }

    // Across the superview under its top safe area again (after a rotation).
    void resetFrame();
    // Closes the open popup, animated.
    void dismissPopup();
    // Forgets the popup when it is the one the bar opened.
    void SimplePopoverControllerDidDismissPopover(SimplePopupViewController& popup) override;

    const SimplePopupViewControllerPtr& popover() const { return popover_; }
    const std::vector<MenuItemPtr>& menuItems() const { return menuItems_; }
    UIViewController* viewController() const { return viewController_.lock().get(); }
    const UIColor& barColor() const { return barColor_; }
    // The signs at the bar's ends, shown while entries lie beyond them.
    const std::shared_ptr<MenuBarMoreHint>& moreBefore() const { return moreBefore_; }
    const std::shared_ptr<MenuBarMoreHint>& moreAfter() const { return moreAfter_; }
    // Slides the entries a bar's width (less its signs) towards that side, as far as they go.
    void slideToward(MenuBarMoreHint::Side side);

    void layoutSubviews() override;

    std::int64_t numberOfItemsInSection(UICollectionView& collectionView, std::int64_t section) override;
    UICollectionViewCellPtr cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView& collectionView, UICollectionViewLayout& layout,
                                                 const NSIndexPath& indexPath) override;
    void didSelectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;

private:
    void addMoreHints();
    void placeMoreHints();

    UIColor barColor_ = UIColor::darkGrayColor();
    SimplePopupViewControllerPtr popover_;
    std::vector<MenuItemPtr> menuItems_;
    std::weak_ptr<UIViewController> viewController_;
    std::shared_ptr<MenuBarMoreHint> moreBefore_;
    std::shared_ptr<MenuBarMoreHint> moreAfter_;
};
