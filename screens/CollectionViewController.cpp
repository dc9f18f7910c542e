/*
 * Runs a grid screen between two helpers: the row view object supplies the layout, sizes, cells
 * and headers, and the data controller supplies the rows. A load goes from localLoadData through
 * loadData to afterLoad, which settles the selection and calls refreshGrid to reload the
 * collection view. selectedRow_ is shared by loading, tapping, searching and redrawing; -1 stands
 * for no selection. initProperties has to run before loadView, because createGrid uses the row
 * view without checking for it.
 */
#include "screens/CollectionViewController.h"

#include <algorithm>

#include "bridge/BridgeResponse.h"
#include "foundation/DeviceHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/Theme.h"
#include "foundation/UIImage+Themed.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIWindow.h"
#include "screens/GenericRowViewController.h"

namespace {

// The grid reloads before a selection can be drawn on it.
constexpr double reselectDelay = 0.1;
// Length of both animations in animateCell, which overlap rather than follow each other.
constexpr double highlightSeconds = 0.5;

// A missing bit set counts as one with no bits, so callers can pass an optional set straight from
// the screen description.
bool hasBit(const BitManagerPtr& bits, std::uint32_t bit) { return bits && bits->getBit(bit); }

HorizontalPickerView::Colors pickerColors(const std::shared_ptr<Theme>& style) {
    if (!style) return HorizontalPickerView::Colors::defaults();
    return {style->toolbarColor(), style->buttonTitleColor()};
}

}  // namespace

// ----- Set-up -----

void CollectionViewController::initProperties() {
    BaseViewController::initProperties();
    // Without a screen description an empty class goes in, and makeRowView falls back when nothing
    // can be made from it.
    makeRowView(screen() ? screen()->rowView : Class<RowViewContoller>());
}

// Only swaps the row view. An existing grid keeps the layout of the old one until it is rebuilt,
// so callers must follow up with createGrid on an empty gridCollectionView_.
void CollectionViewController::makeRowView(const Class<RowViewContoller>& rowView) {
    RowViewContollerPtr made = ScreenData::instantiate(rowView);
    // A description without a row view that can be made still shows its rows, as tiles.
    if (!made) made = std::make_shared<GenericRowViewController>();
    // The row view gets its parent before it is stored. During this call rowViewContoller() still
    // returns the previous one, or null the first time.
    made->initWithParent(gridSelf());
    rowViewContoller_ = std::move(made);
}

void CollectionViewController::loadView() {
    BaseViewController::loadView();
    // Made before the grid, because gridviewContentSize takes the bar's height off the grid's
    // frame: with the bar shown, the grid starts 44 points down.
    searchBar_ = std::make_shared<UISearchBar>(CGRectMake(0, 0, view()->bounds().size.width, 44));
    searchBar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    searchBar_->setPlaceholder(LocalizedStrings::Search());
    searchBar_->setDelegate(std::static_pointer_cast<UISearchBarDelegate>(gridSelf()));
    view()->addSubview(searchBar_);
    // Where the top toolbar has a search button, the bar starts hidden except on an iPad, and
    // showHideSearchBar brings it in. This comes before createGrid so that the grid gets the full
    // height at once.
    if (!DeviceHelper::isIPAD() && screen() && hasBit(screen()->topButtonBits, ScreenSearchButton)) searchBar_->setHidden(true);
    // Makes the first customViewWillAppear load the rows; localLoadData does nothing while the
    // flag is off.
    setRefresh(true);
    createGrid();
    if (!screen() || !screen()->searchbarBookmark) return;
    searchBar_->setShowsBookmarkButton(true);
    const std::vector<std::string> images = dataController()->searchbarBookmarkImage();
    UIButton* bookmark = searchBar_->bookmarkButton();
    // The first image is for the normal state and the second for the selected one. With fewer than
    // two, the button is shown without either.
    if (images.size() < 2 || !bookmark) return;
    bookmark->setTitle("", UIControlStateNormal);
    bookmark->setImage(themedimageNamed(images[0]), UIControlStateNormal);
    bookmark->setImage(themedimageNamed(images[1]), UIControlStateSelected);
}

void CollectionViewController::createGrid() {
    // An existing grid is kept with its old layout and only the row view is cleared. To get a new
    // layout, gridCollectionView_ has to be reset first, as changeRowViewController does.
    if (gridCollectionView_) {
        rowViewContoller_->clear();
        return;
    }
    // A new grid starts with no selection, so a caller that wants to keep the row must save it
    // before and restore it after.
    selectedRow_ = -1;
    gridCollectionView_ = std::make_shared<UICollectionView>(gridviewContentSize(), rowViewContoller_->collectionViewLayout());
    CollectionViewControllerPtr me = gridSelf();
    gridCollectionView_->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(me));
    gridCollectionView_->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(me));
    gridCollectionView_->registerClass(Class<UICollectionViewCell>::of<UICollectionViewCell>(), cellContent);
    // Decides both the registration below and whether viewForSupplementaryElementOfKind answers.
    // The two must agree, since UIKit raises an exception when a view of an unregistered kind is
    // dequeued.
    hasHeader_ = isRowViewKindOf(Class<RowViewContoller>::named("ColumnsRowViewController"));
    if (hasHeader_)
        gridCollectionView_->registerClassForSupplementaryViewOfKind(Class<UICollectionReusableView>::of<UICollectionReusableView>(),
                                                                     UICollectionElementKindSectionHeader, cellHeader);
    if (auto style = currentStyle()) gridCollectionView_->setBackgroundColor(style->BackColor());
    gridCollectionView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(gridCollectionView_);
}

void CollectionViewController::setBackGround() {
    BaseViewController::setBackGround();
    // The grid may not exist yet when the background is set; createGrid then applies the colour
    // itself.
    if (auto style = currentStyle(); style && gridCollectionView_) gridCollectionView_->setBackgroundColor(style->BackColor());
}

void CollectionViewController::customViewWillAppear() {
    BaseViewController::customViewWillAppear();
    const std::int64_t current = DeviceHelper::getCurrentOrientation();
    // Compares with the orientation last stored here, so a turn made while another screen was in
    // front is caught. The redraw happens even when no load is due.
    if (current != orientation()) {
        layOutForTurn();
        setOrientation(current);
    }
    localLoadData(true);
}

void CollectionViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    if (searchBar_) searchBar_->resignFirstResponder();
}

// ----- Loading and redrawing -----

void CollectionViewController::localLoadData(bool after) {
    // The flag is not cleared here but in afterLoad, so a second call before the load has finished
    // starts another load.
    if (!refresh()) return;
    loadData();
    // With an asynchronous controller the rows are not there yet, so afterLoad must be called by
    // whatever completes the load.
    if (!dataController()->isAsyncLoad() && after) afterLoad();
}

void CollectionViewController::refreshView() {
    BaseViewController::refreshView();
    // localLoadData still checks the refresh flag, so this reloads only if the flag is set once
    // the inherited call is done.
    localLoadData(true);
}

std::int64_t CollectionViewController::rowCount() const {
    // Signed, so that it can be compared with selectedRow_ and its -1. No data controller counts
    // as no rows.
    return dataController() ? std::int64_t(dataController()->count()) : 0;
}

void CollectionViewController::afterLoad() {
    const std::uint64_t button = dataController()->takeLastClickedButton();
    // The added row is the last one; a removed one leaves nothing selected.
    if (button == 1) selectedRow_ = rowCount() - 1;
    // Buttons 1 and 3 are the add and remove cases. After an add that leaves 5 rows the selection
    // is row 4; with 0 rows it comes out as -1.
    if (button == 3) selectedRow_ = -1;
    // A reload can return fewer rows than before: selection 7 with 5 rows now becomes -1 instead
    // of pointing past the end.
    if (selectedRow_ >= rowCount()) selectedRow_ = -1;
    rowViewContoller_->clear();
    refreshGrid();
    setRefresh(false);
    displayPageNumber();
}

void CollectionViewController::refreshGrid() {
    // Set before reloadData, because cellForItemAtIndexPath reads it to decide whether a cell gets
    // swipe recognisers. No value counts as 0, which means no swipes.
    rowViewContoller_->setTilesButtons(dataController()->tilesButtons().value_or(0));
    if (!gridCollectionView_) return;
    // The left inset on a notched phone depends on how the device is held, so the frame is worked
    // out again on each redraw.
    if (DeviceHelper::isIPHONENOTCH()) gridCollectionView_->setFrame(gridviewContentSize());
    gridCollectionView_->reloadData();
    if (!dataController()->doesRowExist() || selectedRow_ < 0) return;
    std::weak_ptr<CollectionViewController> weak = gridSelf();
    // Holds the screen weakly, so one closed during the delay is not kept alive. The row is read
    // when the block runs, so a selection changed meanwhile is the one used. It goes through
    // selectRow, so a redraw with a selected row can also end in tapOnItem.
    DispatchQueue::main()->after(reselectDelay, [weak] {
        if (auto self = weak.lock()) self->internalSelectRow();
    });
}

void CollectionViewController::changeRowViewController(const Class<RowViewContoller>& rowView) {
    // Saved because createGrid resets the selection. The order below matters: the old grid must be
    // gone or createGrid returns early, and the new row view must exist because the new grid takes
    // its layout from it.
    const std::int64_t kept = selectedRow_;
    if (gridCollectionView_) gridCollectionView_->removeFromSuperview();
    gridCollectionView_.reset();
    makeRowView(rowView);
    createGrid();
    selectedRow_ = kept;
    refreshGrid();
}

void CollectionViewController::clearHeaders() { rowViewContoller_->clear(); }

void CollectionViewController::orientationChanged() {
    BaseViewController::orientationChanged();
    layOutForTurn();
}

void CollectionViewController::layOutForTurn() {
    clearHeaders();
    refreshGrid();
    // The columns take widths for the new width of the screen: an offset kept from the other
    // width would leave the first of them out of view.
    if (gridCollectionView_) {
        // Only the horizontal offset goes back to its minimum; the vertical one is kept, so the
        // user stays at about the same rows.
        const CGPoint offset = gridCollectionView_->contentOffset();
        gridCollectionView_->setContentOffset(CGPointMake(gridCollectionView_->minimumContentOffset().x, offset.y));
    }
}

CGRect CollectionViewController::gridviewContentSize() {
    const CGRect bounds = view()->bounds();
    // A hidden search bar takes no height, which is why showHideSearchBar sets the grid's frame
    // again after toggling it.
    const double searchHeight = searchBar_ && !searchBar_->isHidden() ? searchBar_->frame().size.height : 0;
    const double safeLeft = DeviceHelper::safeArea().x;
    UIWindow* key = UIApplication::sharedApplication().keyWindow();
    UIView* rootView = key && key->rootViewController() ? key->rootViewController()->view() : nullptr;
    // A view not yet placed (made, or about to appear) has no origin on the screen to compare:
    // the navigation controller will place it inside the safe area.
    const bool placed = rootView && view()->isDescendantOfView(rootView);
    // Insets only a view that starts left of the safe area. With bounds of 800 by 400 at origin 0,
    // a 44-point bar and a safe left of 44, a view at screen x 0 gives a grid at (44, 44) of 756
    // by 356; a view already at x 44 gets no inset and keeps the width of 800.
    const double left = placed && view()->convertPointToView(CGPointZero, rootView).x < safeLeft ? safeLeft : 0;
    return CGRectMake(left, bounds.origin.y + searchHeight, bounds.size.width - left, bounds.size.height - searchHeight);
}

void CollectionViewController::showHideSearchBar() {
    searchBar_->setHidden(!searchBar_->isHidden());
    if (gridCollectionView_) gridCollectionView_->setFrame(gridviewContentSize());
}

void CollectionViewController::displayPageNumber() {
    if (!screen() || !hasBit(screen()->buttonBits, ScreenSearchButton) || screen()->topButtonBits) return;
    const ResponseTablePtr& table = dataController()->table();
    // With nothing to page through, the picker goes together with its bar button. A later load
    // that has pages builds a new one.
    if (!table || table->TotalPages == 0) {
        pagePicker_.reset();
        navigationItem()->setRightBarButtonItem(nullptr);
        return;
    }
    if (!pagePicker_) {
        pagePicker_ = std::make_shared<HorizontalPickerView>(CGRectMake(0, 0, 60, 25), pickerColors(currentStyle()));
        if (auto style = currentStyle()) {
            pagePicker_->setItemFont(style->subbuttonTitleFont());
            pagePicker_->setItemColor(style->buttonTitleColor());
        }
        pagePicker_->setShowGlass(true);
        // The data controller both fills the picker and hears of the page chosen, so paging does
        // not pass through this class.
        pagePicker_->setDataSource(dataController());
        pagePicker_->setDelegate(dataController());
        navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(pagePicker_));
    }
    pagePicker_->reloadData();
    // Pages count from 1 and picker items from 0, so page 3 selects item 2. The cast comes before
    // the subtraction, so page 0 would give -1 rather than wrap round.
    pagePicker_->setSelectedItem(std::int64_t(table->CurrentPage) - 1);
}

void CollectionViewController::requestCompleted(const std::shared_ptr<BridgeResponse>& response) {
    BaseViewController::requestCompleted(response);
    // A missing response, a response without a matrixResponse and an unsuccessful one are all
    // treated as failures and go on to the picker.
    if (response && response->matrixResponse && response->matrixResponse->Success) return;
    std::weak_ptr<CollectionViewController> weak = std::static_pointer_cast<CollectionViewController>(shared_from_this());
    DispatchQueue::main()->asyncFor(weak, [](CollectionViewController& self) {
        // Checked when the block runs, as the picker may have been removed by then; a screen that
        // never had one gets none here.
        if (self.pagePicker_) self.displayPageNumber();
    });
}

UIView* CollectionViewController::viewForButton(std::int64_t buttonId) {
    for (const UIBarButtonItemPtr& item : toolbarItems())
        if (item->tag() == buttonId) return item->view();
    return nullptr;
}

// ----- Rows -----

void CollectionViewController::selectRow(std::int64_t row) {
    if (row < 0 || !gridCollectionView_) return;
    const BaseDataControllerPtr& data = dataController();
    // With no rows to show, the call ends before selectedRow_ is touched, so the earlier selection
    // stays.
    if (data->activeRows().empty()) return;
    selectedRow_ = row;
    bool needsSelecting = true;
    const std::vector<NSIndexPath> selected = gridCollectionView_->indexPathsForSelectedItems();
    // On a tap UIKit has already selected the item, so it need not be selected again. On a call
    // from code another row may still be selected, and its highlight is removed here because UIKit
    // does not report deselections caused by code.
    if (!selected.empty()) {
        if (selected.front().item() != row) unselectRow(selected.front().item());
        else needsSelecting = false;
    }
    // A row past the end, such as row 5 of 5, stops here with nothing selected and no tap
    // reported; the previous row has already lost its highlight.
    if (selectedRow_ >= rowCount()) {
        selectedRow_ = -1;
        return;
    }
    if (needsSelecting)
        gridCollectionView_->selectItemAtIndexPath(NSIndexPath::indexPathForItem(row, 0), true, UICollectionViewScrollPositionNone);
    // Without a theme there is no highlight, but the tap is still reported.
    if (auto style = currentStyle()) animateCell(row, style->RowHighLightColor());
    if (selectedRow_ >= 0) tapOnItem(std::uint64_t(selectedRow_));
}

void CollectionViewController::unselectRow(std::int64_t row) {
    if (row < 0) return;
    // Fades the row back to its own background colour. Neither selectedRow_ nor the collection
    // view's own selection changes.
    animateCell(row, rowViewContoller_->rowbackColor(std::uint64_t(row)));
}

void CollectionViewController::animateCell(std::int64_t row, const UIColor& endColor) {
    auto style = currentStyle();
    UICollectionViewCellPtr cell =
        gridCollectionView_ ? gridCollectionView_->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(row, 0)) : nullptr;
    // UIKit has no cell for a row scrolled out of view, so nothing is animated then;
    // cellForItemAtIndexPath colours the selected row when it comes into view.
    if (!cell || !style) return;
    // Held by shared pointer so that the content view outlives this call for as long as the
    // animation blocks need it.
    UIViewPtr content = cell->contentView()->self();
    const UIColor flash = style->AnimateColor();
    // Both start together; the cell ends in the second's colour, without a shadow.
    UIView::animateWithDuration(highlightSeconds, 0, UIViewAnimationOptionAllowUserInteraction, [content, flash] {
        content->setBackgroundColor(flash);
        content->layer()->setShadowOpacity(0.7);
    }, {});
    UIView::animateWithDuration(highlightSeconds, 0, UIViewAnimationOptionAllowUserInteraction, [content, endColor] {
        content->setBackgroundColor(endColor);
        content->layer()->setShadowOpacity(0);
    }, {});
}

// ----- GridViewControllerProtocol -----

std::int64_t CollectionViewController::pageSize() const { return rowViewContoller_ ? rowViewContoller_->pageSize() : -1; }

bool CollectionViewController::isRowViewKindOf(const Class<RowViewContoller>& rowView) const {
    return rowViewContoller_ && rowView.isInstance(*rowViewContoller_);
}

std::optional<Dictionary> CollectionViewController::laidOutColumnWidths() const {
    return rowViewContoller_ ? rowViewContoller_->laidOutColumnWidths() : std::nullopt;
}

// ----- Collection view -----

std::int64_t CollectionViewController::numberOfItemsInSection(UICollectionView&, std::int64_t) { return rowCount(); }

std::optional<CGSize> CollectionViewController::sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&,
                                                                       const NSIndexPath& indexPath) {
    // A size given for this row wins over the common one. The result always holds a value, and
    // cellForItemAtIndexPath relies on that when it unwraps it.
    return rowViewContoller_->getRowSizeForIndex(std::uint64_t(indexPath.item())).value_or(rowViewContoller_->getRowSize());
}

UICollectionViewCellPtr CollectionViewController::cellForItemAtIndexPath(UICollectionView& collectionView,
                                                                        const NSIndexPath& indexPath) {
    UICollectionViewCellPtr cell = collectionView.dequeueReusableCellWithReuseIdentifier(cellContent, indexPath);
    const std::int64_t row = indexPath.item();
    const CGSize size = sizeForItemAtIndexPath(collectionView, *collectionView.collectionViewLayout(), indexPath).value();
    rowViewContoller_->createRow(*cell->contentView(), std::uint64_t(row), size);
    // Done after createRow, so that filling the cell cannot paint over the highlight.
    if (auto style = currentStyle(); style && row == selectedRow_) cell->contentView()->setBackgroundColor(style->RowHighLightColor());
    attachSwipes(*cell, rowViewContoller_->tilesButtons() != 0);
    return cell;
}

// One pair of swipe recognisers per cell, however often it is reused.
void CollectionViewController::attachSwipes(UICollectionViewCell& cell, bool attach) {
    // Collected first and removed afterwards, since removing inside the loop could change the list
    // being walked. Recognisers of other kinds are left alone.
    std::vector<UIGestureRecognizer*> present;
    for (const UIGestureRecognizerPtr& recognizer : cell.gestureRecognizers())
        if (dynamic_cast<UISwipeGestureRecognizer*>(recognizer.get())) present.push_back(recognizer.get());
    if (!attach) {
        for (UIGestureRecognizer* recognizer : present) cell.removeGestureRecognizer(recognizer);
        return;
    }
    // The two swipes are added and removed together, so finding one means the pair is there.
    if (!present.empty()) return;
    // The screen holds the grid, the grid its cells and the cells their recognisers; a strong
    // pointer in the handlers would close that circle and keep the screen alive.
    std::weak_ptr<CollectionViewController> weak = gridSelf();
    auto left = std::make_shared<UISwipeGestureRecognizer>([weak](UIGestureRecognizer&) {
        if (auto self = weak.lock()) self->leftSwipeHandle();
    });
    left->setDirection(UISwipeGestureRecognizerDirectionLeft);
    auto right = std::make_shared<UISwipeGestureRecognizer>([weak](UIGestureRecognizer&) {
        if (auto self = weak.lock()) self->rightSwipeHandle();
    });
    right->setDirection(UISwipeGestureRecognizerDirectionRight);
    cell.addGestureRecognizer(left);
    cell.addGestureRecognizer(right);
}

UICollectionReusableViewPtr CollectionViewController::viewForSupplementaryElementOfKind(UICollectionView& collectionView,
                                                                                      const std::string& kind,
                                                                                      const NSIndexPath& indexPath) {
    // Only column grids have a header; another row view's layout asking for one gets none.
    if (!hasHeader_) return nullptr;
    UICollectionReusableViewPtr header = collectionView.dequeueReusableSupplementaryViewOfKind(kind, cellHeader, indexPath);
    if (auto style = currentStyle()) header->setBackgroundColor(style->toolbarColor());
    rowViewContoller_->CreateHeader(*header);
    return header;
}

void CollectionViewController::itemAtIndexPathWillMoveToIndexPath(UICollectionView&, const NSIndexPath& from,
                                                                   const NSIndexPath& to) {
    rowViewContoller_->WillMoveItemFromIndex(from, to);
}

void CollectionViewController::itemAtIndexPathDidMoveToIndexPath(UICollectionView&, const NSIndexPath& from,
                                                                  const NSIndexPath& to) {
    rowViewContoller_->DidMoveItemFromIndex(from, to);
}

void CollectionViewController::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) {
    selectRow(indexPath.item());
}

void CollectionViewController::didDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) {
    unselectRow(indexPath.item());
}

void CollectionViewController::leftSwipeHandle() {
    // Swiping left turns editing on and swiping right turns it off. A swipe towards the state
    // already in force is ignored, which saves a reload; otherwise the cells are made again so
    // that the row view can draw them for the new state.
    if (rowViewContoller_->editing()) return;
    rowViewContoller_->setEditing(true);
    refreshGrid();
}

void CollectionViewController::rightSwipeHandle() {
    if (!rowViewContoller_->editing()) return;
    rowViewContoller_->setEditing(false);
    refreshGrid();
}

// ----- Search bar -----

void CollectionViewController::searchBarTextDidBeginEditing(UISearchBar& searchBar) { searchBar.setShowsCancelButton(true, true); }

void CollectionViewController::searchBarTextDidEndEditing(UISearchBar& searchBar) { searchBar.setShowsCancelButton(false, true); }

void CollectionViewController::searchBarBookmarkButtonClicked(UISearchBar&) { dataController()->searchBarBookmarkClicked(); }

void CollectionViewController::searchBarCancelButtonClicked(UISearchBar& searchBar) {
    searchBar.setText("");
    searchBar.setShowsCancelButton(false, true);
    searchBar.resignFirstResponder();
    // Setting the text from code does not notify the delegate in UIKit, so the end of the search
    // is passed on by hand.
    textDidChange(searchBar, "");
}

void CollectionViewController::textDidChange(UISearchBar&, const std::string& searchText) {
    const BaseDataControllerPtr& data = dataController();
    if (!searchText.empty()) {
        // The index belongs to the list shown before this search and would name a different row in
        // the result.
        selectedRow_ = -1;
        data->searchData(searchText);
        return;
    }
    // The selection named a row of the search's result: it keeps that row in the full list.
    if (data->isSearchActive() && selectedRow_ >= 0) {
        const Array& found = data->searchRows();
        const Array& all = data->rows();
        std::int64_t kept = -1;
        if (selectedRow_ < std::int64_t(found.size())) {
            // Finds the row by equality: selection 1 in a result of C, F becomes 5 in the full
            // list A to F. Among equal rows the first is taken, and a row no longer in the list
            // leaves nothing selected.
            auto at = std::find(all.begin(), all.end(), found[std::size_t(selectedRow_)]);
            if (at != all.end()) kept = at - all.begin();
        }
        selectedRow_ = kept;
    }
    // Turned off only after the lookup above, which needs the search's rows, and before the
    // redraw, which should show the full list.
    data->setIsSearchActive(false);
    refreshGrid();
}

// The search already runs on each change of the text, so the Search key only puts the keyboard
// away.
void CollectionViewController::searchBarSearchButtonClicked(UISearchBar& searchBar) { searchBar.resignFirstResponder(); }
