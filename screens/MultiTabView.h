#pragma once

// A strip of tabs, 30 points high, placed on a screen's view; each tab (TabPage) shows its
// child controller's view below the strip while it is selected. The strip selects, colours,
// offers an add button at its right end and a close button on each tab; what a new tab holds
// and whether a tab may close is the screen's to decide, through MultiTabProtocol. With a
// sticky first tab that tab has no close button and the last tab left never closes.
//
// Tabs share the strip's width equally, each at least 100 points wide; beyond that the strip
// scrolls, and it scrolls the selected tab into view whenever a tab is loaded or the strip laid
// out again. It is hidden while it has no tabs. Main queue only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/UIImageButton.h"
#include "platform/ui/UICollectionView.h"
#include "platform/ui/UICollectionViewFlowLayout.h"
#include "platform/ui/UIViewController.h"
#include "screens/TabPage.h"

class Theme;
class MultiTabView;
using MultiTabViewPtr = std::shared_ptr<MultiTabView>;

// What the screen holding a strip hears; every callback is optional.
class MultiTabProtocol {
public:
    virtual ~MultiTabProtocol() = default;
    // The add button was tapped.
    virtual void newTab() {}
    // A tab's close button was tapped; to close it, call deletePage with the tab's index.
    virtual void deleteTab(const TabPagePtr& page) {}
    // A tab was loaded, by a tap or by selectTab.
    virtual void tabSelected(const TabPagePtr& page) {}
    // deletePage is about to remove the tab.
    virtual void tabClosed(const TabPagePtr& page) {}
};

class MultiTabView : public UICollectionView, public UICollectionViewDataSource, public UICollectionViewDelegateFlowLayout {
public:
    static constexpr double stripHeight = 30;
    static constexpr double minimumTabWidth = 100;
    // Tags of a tab cell's caption and close button, and of the add button.
    static constexpr std::int64_t captionTag = 100;
    static constexpr std::int64_t closeButtonTag = 200;
    static constexpr std::int64_t addButtonTag = 1;

    // Builds the strip at the position (moved below the safe area's top, and clear of its sides
    // where the parent's view reaches beside it) on the parent's view,
    // and the add button when asked. The parent should adopt MultiTabProtocol.
    static MultiTabViewPtr initWithParent(const UIViewControllerPtr& parent, CGPoint position, bool displayAddButton,
                                          bool stickyFirstTab);
    // At (0, 0), with the add button and a sticky first tab.
    static MultiTabViewPtr initWithParent(const UIViewControllerPtr& parent);

    MultiTabView(CGRect frame, UICollectionViewLayoutPtr layout);
    ~MultiTabView() override;

    std::string className() const override { return "MultiTabView"; }

    // Appends a tab for the controller (titled "New" when no title is given) and selects it
    // 0.02 s later.
    void addPage(const UIViewControllerPtr& page, const std::optional<std::string>& title = std::nullopt);
    // Closes the tab at the index and selects a neighbour 0.01 s later; an index past the tabs
    // does nothing.
    void deletePage(std::uint64_t index);
    // Selects the tab visibly and loads it; an index path past the tabs does nothing.
    void selectTab(const NSIndexPath& indexPath);
    // Shows the tab's view and the tab itself in the strip, recolours the tabs and tells the parent.
    void loadPage(std::uint64_t index);
    // Does nothing without tabs.
    void selectLastTab();
    // The selected tab's title into its caption.
    void refreshTitle();
    // Lays out the strip, the add button and every tab's view again (after a rotation).
    void resetContentFrame();
    // Removes every tab and the shown view; the strip hides.
    void resetTabs();
    // Takes the shown view out of the parent's view; nothing is selected afterwards.
    void removeCurrentPage();
    // Hidden exactly while there are no tabs.
    void showHideMe();
    // The add button's action: the parent's newTab.
    void newTab(UIControl& button);
    // A close button's action: the parent's deleteTab with the button's tab.
    void deleteTab(UIControl& button);

    CGPoint originalPosition() const { return originalPosition_; }
    bool addButton() const { return addButton_; }
    bool sticky1Tab() const { return sticky1Tab_; }
    const UIImageButtonPtr& addImageButton() const { return addImageButton_; }
    UIViewControllerPtr parentController() const { return parentController_.lock(); }
    const std::vector<TabPagePtr>& tabPages() const { return tabPages_; }
    const UIViewControllerPtr& currentPage() const { return currentPage_; }
    std::uint64_t currentIndex() const { return currentIndex_; }
    const TabPagePtr& tabPage() const { return tabPage_; }

    // Data source and delegate of its own cells.
    using UICollectionView::cellForItemAtIndexPath;
    using UICollectionView::numberOfItemsInSection;
    std::int64_t numberOfItemsInSection(UICollectionView& collectionView, std::int64_t section) override;
    UICollectionViewCellPtr cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    void didSelectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView& collectionView, UICollectionViewLayout& layout,
                                                 const NSIndexPath& indexPath) override;

private:
    std::shared_ptr<MultiTabView> strongSelf() { return std::static_pointer_cast<MultiTabView>(shared_from_this()); }
    MultiTabProtocol* protocol() const;
    // The left and right parts of the safe area's insets that the parent's view reaches into.
    UIEdgeInsets sideInsets() const;
    // The frames of the strip, the add button and a tab's view, from the parent's view.
    CGRect stripFrame(double parentWidth) const;
    CGRect addButtonFrame(double parentWidth) const;
    CGRect pageFrame() const;
    // Selects the tab, if it is still in the strip, after the delay.
    void selectLater(const TabPagePtr& page, double seconds);
    // Each tab's cell in the selected or the dimmed colours.
    void colourCells();
    // The selected tab whole in the strip, scrolled to as little as that takes.
    void showSelectedTab();
    void colourCell(UICollectionViewCell& cell, bool selected) const;

    CGPoint originalPosition_;
    bool addButton_ = true;
    bool sticky1Tab_ = true;
    UIImageButtonPtr addImageButton_;
    std::weak_ptr<UIViewController> parentController_;
    std::vector<TabPagePtr> tabPages_;
    UIViewControllerPtr currentPage_;
    std::uint64_t currentIndex_ = 0;
    TabPagePtr tabPage_;
};
