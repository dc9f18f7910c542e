#pragma once

// The part of every grid screen that owns the collection view: it makes the grid with its row
// view's layout, has the row view fill cells and headers, keeps the selected row, runs the
// search bar, shows the page picker of paged screens and reloads when the screen comes back
// while marked for refresh. The grid screen (MainCollectionViewController) adds the loading,
// the segues and the popups.
//
// Main queue only; the delayed reselection and the cell animations run on the main run loop.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Class.h"
#include "platform/ui/UICollectionView.h"
#include "platform/ui/UICollectionViewFlowLayout.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UISearchBar.h"
#include "screens/BaseViewController.h"
#include "screens/GridViewControllerProtocol.h"
#include "screens/MenuGridData.h"
#include "screens/RowViewContoller.h"
#include "toolkit/DragReorderFlowLayout.h"
#include "toolkit/HorizontalPickerView.h"

class CollectionViewController;
using CollectionViewControllerPtr = std::shared_ptr<CollectionViewController>;

class CollectionViewController : public BaseViewController,
                                 public ReorderableCollectionViewDataSource,
                                 public ReorderableCollectionViewDelegateFlowLayout,
                                 public GridViewControllerProtocol,
                                 public UIGestureRecognizerDelegate,
                                 public UISearchBarDelegate {
public:
    // Reuse identifiers of the row cells and of the column grids' header.
    static constexpr const char* cellContent = "CELL_CONTENT";
    static constexpr const char* cellHeader = "CELL_HEADER";

    std::string className() const override { return "CollectionViewController"; }
    CollectionViewControllerPtr gridSelf() { return std::static_pointer_cast<CollectionViewController>(self()); }

    // ----- Set-up -----

    // The inherited set-up, then the row view of the description (tiles when it names none).
    void initProperties() override;
    // The inherited view, the search bar above the grid, the grid; marked for loading.
    void loadView() override;
    void createGrid();
    void setBackGround() override;
    // Redraws after a rotation that happened elsewhere, then loads when marked for it.
    void customViewWillAppear() override;
    void viewWillDisappear(bool animated) override;

    // ----- Loading and redrawing -----

    // Loads (when marked for refresh) and, for a data controller that loads synchronously,
    // redraws at once when `after` says so.
    void localLoadData(bool after);
    // The rows: the grid screen loads them through its data controller.
    virtual void loadData() {}
    void refreshView() override;
    void afterLoad() override;
    void refreshGrid() override;
    void internalSelectRow() { selectRow(selectedRow_); }
    // Replaces the row view with a new one of that class and rebuilds the grid, keeping the
    // selected row.
    void changeRowViewController(const Class<RowViewContoller>& rowView) override;
    void clearHeaders();
    void orientationChanged() override;
    // The rectangle below the search bar, clear of a notch on the left.
    virtual CGRect gridviewContentSize();
    void showHideSearchBar() override;
    // The page picker of a paged screen (button 7 and no top toolbar).
    void displayPageNumber();
    // A page asked for that did not come (an error, a refused or unreadable reply) turns the
    // picker back to the page of the rows shown.
    void requestCompleted(const std::shared_ptr<BridgeResponse>& response) override;
    // The view of this screen's toolbar button with that id; nullptr when there is none.
    UIView* viewForButton(std::int64_t buttonId);

    // ----- Rows -----

    // Selects and highlights the row, then reports the tap; -1, and rows not shown, do nothing.
    void selectRow(std::int64_t row);
    void unselectRow(std::int64_t row);
    // What the grid screen answers from its data controller.
    virtual MenuGridDataPtr getMenuGridData(std::uint64_t row) { return nullptr; }
    virtual void tapOnDisclosure(std::uint64_t row) {}
    virtual void tapOnItem(std::uint64_t row) {}

    // ----- GridViewControllerProtocol -----

    std::int64_t selectedRow() const override { return selectedRow_; }
    void setSelectedRow(std::int64_t row) override { selectedRow_ = row; }
    std::int64_t pageSize() const override;
    bool isRowViewKindOf(const Class<RowViewContoller>& rowView) const override;
    std::optional<Dictionary> laidOutColumnWidths() const override;

    // ----- Parts -----

    const RowViewContollerPtr& rowViewContoller() const { return rowViewContoller_; }
    const UICollectionViewPtr& gridCollectionView() const { return gridCollectionView_; }
    UISearchBar* searchBar() const { return searchBar_.get(); }
    const HorizontalPickerViewPtr& pagePicker() const { return pagePicker_; }

    // ----- Collection view -----

    std::int64_t numberOfItemsInSection(UICollectionView& collectionView, std::int64_t section) override;
    UICollectionViewCellPtr cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    UICollectionReusableViewPtr viewForSupplementaryElementOfKind(UICollectionView& collectionView, const std::string& kind,
                                                                  const NSIndexPath& indexPath) override;
    std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView& collectionView, UICollectionViewLayout& layout,
                                                 const NSIndexPath& indexPath) override;
    void didSelectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    void didDeselectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    // The reorderable layout's callbacks, for the row view.
    void itemAtIndexPathWillMoveToIndexPath(UICollectionView& collectionView, const NSIndexPath& from,
                                            const NSIndexPath& to) override;
    void itemAtIndexPathDidMoveToIndexPath(UICollectionView& collectionView, const NSIndexPath& from,
                                           const NSIndexPath& to) override;
    void leftSwipeHandle();
    void rightSwipeHandle();

    // ----- Search bar -----

    void searchBarTextDidBeginEditing(UISearchBar& searchBar) override;
    void searchBarTextDidEndEditing(UISearchBar& searchBar) override;
    void searchBarBookmarkButtonClicked(UISearchBar& searchBar) override;
    void searchBarCancelButtonClicked(UISearchBar& searchBar) override;
    void textDidChange(UISearchBar& searchBar, const std::string& searchText) override;
    void searchBarSearchButtonClicked(UISearchBar& searchBar) override;

private:
    void makeRowView(const Class<RowViewContoller>& rowView);
    void attachSwipes(UICollectionViewCell& cell, bool attach);
    // The cell's content view moves through the animation colour to the colour it ends in.
    void animateCell(std::int64_t row, const UIColor& endColor);
    std::int64_t rowCount() const;
    // The columns laid out again for the screen's new width, the grid at its first column.
    void layOutForTurn();

    UICollectionViewPtr gridCollectionView_;
    std::int64_t selectedRow_ = -1;
    bool hasHeader_ = false;
    std::shared_ptr<UISearchBar> searchBar_;
    RowViewContollerPtr rowViewContoller_;
    HorizontalPickerViewPtr pagePicker_;
};
