#pragma once

// One level of a menu listed top to bottom, as the content of a popup. Choosing an entry runs
// its handler, then asks the menu's closer (the menu bar that opened it, or the screen that
// shows it in its popup) to close the popup; a screen whose popover the handler has taken for
// a box of its own keeps that one. Main queue only.

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/UICollectionView.h"
#include "platform/ui/UICollectionViewFlowLayout.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"
#include "screens/MenuItem.h"

class VerticalMenuViewController;
using VerticalMenuViewControllerPtr = std::shared_ptr<VerticalMenuViewController>;

class VerticalMenuViewController : public UIViewController,
                                   public UICollectionViewDataSource,
                                   public UICollectionViewDelegateFlowLayout {
public:
    // Measures one line of menu text; the font's own measure unless a test sets another.
    using TextMeasure = std::function<CGSize(const std::string& text, const UIFont& font)>;
    static CGSize textSize(const std::string& text, const UIFont& font);
    static void setTextMeasure(TextMeasure measure);

    // Reuse identifier of the cells of both menu views.
    static constexpr const char* cellIdentifier = "cvCell";

    // How a menu view shows an entry in a cell.
    struct CellLook {
        UIFont font;
        NSTextAlignment alignment;
        // Images larger than 20 points are drawn at 20 by 20.
        bool shrinksImages;
        UIColor background;
    };
    // Clears what the cell showed for another entry, then shows the entry in it.
    static void showItem(UICollectionViewCell& cell, MenuItem& item, CGSize itemSize, const CellLook& look);

    // The closer answers dismissPopup (a MenuBarView or a screen controller); nullptr: none.
    static VerticalMenuViewControllerPtr initWithMenuItems(std::vector<MenuItemPtr> menuItems,
                                                           const std::shared_ptr<Object>& menuBar, UIColor backgroundColor);
    // On the dark grey of the system.
    static VerticalMenuViewControllerPtr initWithMenuItems(std::vector<MenuItemPtr> menuItems,
                                                           const std::shared_ptr<Object>& menuBar);

    std::string className() const override { return "VerticalMenuViewController"; }

    // Every cell as wide as the widest entry and as high as the tallest; the menu around them.
    void calculateSize();
    void setupCollectionView();
    void viewDidLoad() override;

    CGSize menuSize() const { return menuSize_; }
    CGSize maxItemSize() const { return maxItemSize_; }
    const UIColor& bgColor() const { return bgColor_; }
    const std::vector<MenuItemPtr>& menuItems() const { return menuItems_; }
    std::shared_ptr<Object> menuBar() const { return menuBar_.lock(); }
    const UICollectionViewPtr& collectionView() const { return collectionView_; }

    std::int64_t numberOfItemsInSection(UICollectionView& collectionView, std::int64_t section) override;
    UICollectionViewCellPtr cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView& collectionView, UICollectionViewLayout& layout,
                                                 const NSIndexPath& indexPath) override;
    std::optional<UIEdgeInsets> insetForSectionAtIndex(UICollectionView& collectionView, UICollectionViewLayout& layout,
                                                       std::int64_t section) override;
    void didSelectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;

private:
    UIColor bgColor_ = UIColor::darkGrayColor();
    std::vector<MenuItemPtr> menuItems_;
    std::weak_ptr<Object> menuBar_;
    CGSize menuSize_;
    UICollectionViewPtr collectionView_;
    CGSize maxItemSize_;
};
