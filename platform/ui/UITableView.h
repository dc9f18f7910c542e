#pragma once

// A scrolling list of rows in sections, plain or grouped, with section headers and footers
// (titles from the data source or views from the delegate), a table header and footer view,
// and cells reused by identifier: only the rows in or near the visible rect have cells. A
// tap selects a row; in editing mode rows show their delete (or insert) control and, where
// the data source allows it, a reorder control; a swipe to the left shows the "Delete"
// button of a row the data source lets the person edit. reloadData takes effect at the
// next layout pass (the display cycle at the end of the main run loop's turn, or
// layoutIfNeeded).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Class.h"
#include "platform/ui/IndexPathUpdates.h"
#include "platform/ui/ListCells.h"
#include "platform/ui/ListCounts.h"
#include "platform/ui/ListSelection.h"
#include "platform/ui/NSIndexPath.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/TableGeometry.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UITouch.h"

class UITableView;
using UITableViewPtr = std::shared_ptr<UITableView>;

enum class UITableViewStyle { Plain = 0, Grouped = 1 };
enum class UITableViewScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };
enum class UITableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic = 100 };

inline constexpr double UITableViewAutomaticDimension = -1;

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual std::int64_t numberOfSectionsInTableView(UITableView& tableView) { return 1; }
    virtual std::int64_t numberOfRowsInSection(UITableView& tableView, std::int64_t section) = 0;
    virtual UITableViewCellPtr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(UITableView& tableView, std::int64_t section) {
        return std::nullopt;
    }
    virtual std::optional<std::string> titleForFooterInSection(UITableView& tableView, std::int64_t section) {
        return std::nullopt;
    }
    virtual bool canEditRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) { return true; }
    // Rows show a reorder control in editing mode only where this answers true.
    virtual bool canMoveRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) { return false; }
    // The person confirmed a delete (or tapped an insert control): update the data, then the
    // table (deleteRowsAtIndexPaths and the like).
    virtual void commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle editingStyle,
                                    const NSIndexPath& indexPath) {}
    // A row was dragged to a new place; the table shows it there already.
    virtual void moveRowAtIndexPath(UITableView& tableView, const NSIndexPath& sourceIndexPath,
                                    const NSIndexPath& destinationIndexPath) {}
};

class UITableViewDelegate : public UIScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
        return std::nullopt;
    }
    virtual std::optional<double> heightForHeaderInSection(UITableView& tableView, std::int64_t section) {
        return std::nullopt;
    }
    virtual std::optional<double> heightForFooterInSection(UITableView& tableView, std::int64_t section) {
        return std::nullopt;
    }
    virtual UIViewPtr viewForHeaderInSection(UITableView& tableView, std::int64_t section) { return nullptr; }
    virtual UIViewPtr viewForFooterInSection(UITableView& tableView, std::int64_t section) { return nullptr; }
    virtual bool shouldHighlightRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) { return true; }
    // The row to select instead (std::nullopt: none).
    virtual std::optional<NSIndexPath> willSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
        return indexPath;
    }
    virtual void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {}
    virtual std::optional<NSIndexPath> willDeselectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
        return indexPath;
    }
    virtual void didDeselectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {}
    virtual UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
        return UITableViewCellEditingStyle::Delete;
    }
    virtual std::string titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView& tableView,
                                                                          const NSIndexPath& indexPath) {
        return "Delete";
    }
    virtual void accessoryButtonTappedForRowWithIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {}
    virtual void willDisplayCell(UITableView& tableView, UITableViewCell& cell, const NSIndexPath& indexPath) {}
    virtual void didEndDisplayingCell(UITableView& tableView, UITableViewCell& cell, const NSIndexPath& indexPath) {}
    // A swipe shows (and hiding ends) the delete button of one row outside editing mode.
    virtual void willBeginEditingRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {}
    virtual void didEndEditingRowAtIndexPath(UITableView& tableView, const std::optional<NSIndexPath>& indexPath) {}
    // Where a dragged row may go when the finger proposes a place.
    virtual NSIndexPath targetIndexPathForMoveFromRowAtIndexPath(UITableView& tableView, const NSIndexPath& sourceIndexPath,
                                                                 const NSIndexPath& proposedDestinationIndexPath) {
        return proposedDestinationIndexPath;
    }
};

class UITableView : public UIScrollView {
public:
    explicit UITableView(CGRect frame = CGRectZero, UITableViewStyle style = UITableViewStyle::Plain);
    ~UITableView() override;

    std::string className() const override { return "UITableView"; }
    UITableViewStyle style() const { return style_; }

    std::weak_ptr<UITableViewDataSource> dataSource() const { return dataSource_; }
    void setDataSource(std::weak_ptr<UITableViewDataSource> dataSource);
    std::weak_ptr<UITableViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<UITableViewDelegate> delegate);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);
    UITableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(UITableViewCellSeparatorStyle style);
    const UIColor& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(UIColor color);
    const UIViewPtr& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(UIViewPtr view);
    const UIViewPtr& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(UIViewPtr view);
    const UIViewPtr& backgroundView() const { return backgroundView_; }
    void setBackgroundView(UIViewPtr view);

    void registerClass(Class<UITableViewCell> cellClass, const std::string& identifier);
    // A cell set aside for the identifier, else a new one of the registered class, else
    // nullptr (the caller makes one).
    UITableViewCellPtr dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The same, but raises NSInternalInconsistencyException when nothing is registered.
    UITableViewCellPtr dequeueReusableCellWithIdentifier(const std::string& identifier, const NSIndexPath& indexPath);

    void reloadData();
    std::int64_t numberOfSections();
    std::int64_t numberOfRowsInSection(std::int64_t section);

    // Batch changes, checked against the data source's new counts like the collection view's.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    void moveRowAtIndexPath(const NSIndexPath& indexPath, const NSIndexPath& newIndexPath);
    void insertSections(const std::set<std::int64_t>& sections, UITableViewRowAnimation animation);
    void deleteSections(const std::set<std::int64_t>& sections, UITableViewRowAnimation animation);
    void reloadSections(const std::set<std::int64_t>& sections, UITableViewRowAnimation animation);

    // Content coordinates.
    CGRect rectForSection(std::int64_t section);
    CGRect rectForHeaderInSection(std::int64_t section);
    CGRect rectForFooterInSection(std::int64_t section);
    CGRect rectForRowAtIndexPath(const NSIndexPath& indexPath);
    std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point);
    std::optional<NSIndexPath> indexPathForCell(const UITableViewCell* cell) const;
    // nullptr when the row has no cell now.
    UITableViewCellPtr cellForRowAtIndexPath(const NSIndexPath& indexPath) const;
    std::vector<UITableViewCellPtr> visibleCells() const;
    std::vector<NSIndexPath> indexPathsForVisibleRows() const;
    UIView* headerViewForSection(std::int64_t section) const;
    UIView* footerViewForSection(std::int64_t section) const;

    bool allowsSelection() const { return selection_.allowsSelection(); }
    void setAllowsSelection(bool allows) { selection_.setAllowsSelection(allows); }
    bool allowsMultipleSelection() const { return selection_.allowsMultipleSelection(); }
    void setAllowsMultipleSelection(bool allows) { selection_.setAllowsMultipleSelection(allows); }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }
    std::optional<NSIndexPath> indexPathForSelectedRow() const;
    std::vector<NSIndexPath> indexPathsForSelectedRows() const;
    // By code: the delegate hears nothing. std::nullopt deselects all; a row outside the data
    // is ignored.
    void selectRowAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated, UITableViewScrollPosition scrollPosition);
    void deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated);
    void scrollToRowAtIndexPath(const NSIndexPath& indexPath, UITableViewScrollPosition scrollPosition, bool animated);

    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);
    // Gives the cell the editing controls the row at that path shows, as the row's own cell
    // gets them: a row can be measured before its cell exists.
    void applyEditingOfRowToCell(UITableViewCell& cell, const NSIndexPath& indexPath);

    void layoutSubviews() override;
    void setFrame(CGRect frame) override;
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;

protected:
    // The row being typed in, whole.
    std::optional<CGRect> typingRect() override;

private:
    friend class UITableViewCell;
    void computeGeometry();
    void ensureGeometry();
    void performReload();
    void updateVisibleViews();
    void layoutHeadersAndFooters(double top, double bottom);
    void configureCell(UITableViewCell& cell, const NSIndexPath& indexPath);
    void recycle(const NSIndexPath& indexPath, const UITableViewCellPtr& cell);
    bool isValid(const NSIndexPath& indexPath);
    void addUpdate(const std::function<void(IndexPathUpdates&)>& add);
    void applyUpdates(const IndexPathUpdates& updates);
    UIViewPtr makeHeaderOrFooter(std::int64_t section, bool header);
    ListSelection::Hooks selectionHooks();
    // Shows or hides the delete button of one row (outside editing mode, after a swipe).
    void setSwipedRow(std::optional<NSIndexPath> indexPath);
    // Where the rows of the reordered section are shown while a row is dragged.
    double visualRowTop(const NSIndexPath& indexPath);

    // Called by the cells' controls.
    void accessoryTapped(UITableViewCell* cell);
    void editingControlTapped(UITableViewCell* cell);
    void deleteConfirmed(UITableViewCell* cell);
    void reorderTracked(UITableViewCell* cell, UITouchPhase phase, CGPoint inWindow);
    void reorderMoved(UITableViewCell* cell, CGPoint at);

    UITableViewStyle style_;
    std::weak_ptr<UITableViewDataSource> dataSource_;
    std::weak_ptr<UITableViewDelegate> delegate_;
    double rowHeight_ = 44;
    double sectionHeaderHeight_;
    double sectionFooterHeight_;
    UITableViewCellSeparatorStyle separatorStyle_ = UITableViewCellSeparatorStyle::SingleLine;
    UIColor separatorColor_ = UIColor::colorWithRed(0.78, 0.78, 0.8, 1);
    UIViewPtr tableHeaderView_;
    UIViewPtr tableFooterView_;
    UIViewPtr backgroundView_;

    ReusePool<UITableViewCell> reusePool_;
    ListCells<UITableViewCell> cells_;
    std::map<std::int64_t, UIViewPtr> headers_;
    std::map<std::int64_t, UIViewPtr> footers_;

    ListCounts counts_;
    TableGeometry geometry_;
    bool geometryStale_ = true;
    bool reloadPending_ = true;

    ListSelection selection_;
    bool allowsSelectionDuringEditing_ = false;
    bool editing_ = false;
    std::optional<NSIndexPath> swipedRow_;
    std::shared_ptr<class UISwipeGestureRecognizer> swipeLeft_;
    std::shared_ptr<class UISwipeGestureRecognizer> swipeRight_;

    // A row being dragged by its reorder control.
    std::optional<NSIndexPath> reorderFrom_;
    std::optional<NSIndexPath> reorderTo_;
    CGPoint reorderStart_;
    double reorderCellTop_ = 0;
};
