/*
 * Keeps a row of tabs across a parent view controller's view and shows the selected tab's page
 * under it. tabPages_ holds the tabs in order, while currentPage_, tabPage_ and currentIndex_
 * describe the one loaded. Adding or closing a tab reloads the cells at once and selects a tab a
 * moment later through selectLater and selectTab, which end in loadPage; a tapped cell reaches
 * loadPage directly. Taps on the add and close buttons only ask the parent, through
 * MultiTabProtocol, to act. resetContentFrame lays out strip and pages again when the parent's
 * size changes.
 */
#include "screens/MultiTabView.h"

#include <algorithm>

#include "foundation/DeviceHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/UILabel.h"
#include "screens/BarUnderlayView.h"

namespace {

const char* const kCellIdentifier = "cvCell";
const double kCloseButtonSize = 15;

// The look of the running application; a strip made before any look exists (a bare test)
// takes the colours of an empty one rather than failing.
const Theme& stripTheme() {
    // Made once and never freed, so a reference to it stays valid.
    static const Theme* bare = new Theme;
    const ThemePtr& theme = QuorAppDelegate::ApplicationDelegate()->currentStyle();
    return theme ? *theme : *bare;
}

// The strip has a single section, so a tab's index is its item number.
NSIndexPath item(std::uint64_t index) { return NSIndexPath::indexPathForItem(std::int64_t(index), 0); }

}  // namespace

MultiTabView::MultiTabView(CGRect frame, UICollectionViewLayoutPtr layout) : UICollectionView(frame, std::move(layout)) {}

MultiTabView::~MultiTabView() = default;

MultiTabViewPtr MultiTabView::initWithParent(const UIViewControllerPtr& parent) {
    return initWithParent(parent, CGPointZero, true, true);
}

MultiTabViewPtr MultiTabView::initWithParent(const UIViewControllerPtr& parent, CGPoint position, bool displayAddButton,
                                             bool stickyFirstTab) {
    // Tabs touch: no insets, no spacing, one row that scrolls sideways.
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setScrollDirection(UICollectionViewScrollDirection::Horizontal);
    layout->setSectionInset(UIEdgeInsetsZero);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    layout->setItemSize({minimumTabWidth, stripHeight});

    auto strip = std::make_shared<MultiTabView>(CGRectZero, layout);
    // These fields must be set before stripFrame and addButtonFrame are called, which read the
    // position, the button flag and the parent's insets.
    strip->originalPosition_ = position;
    strip->addButton_ = displayAddButton;
    strip->sticky1Tab_ = stickyFirstTab;
    strip->parentController_ = parent;
    UIView* host = parent->view();
    const double width = host->bounds().size.width;
    strip->setFrame(strip->stripFrame(width));
    strip->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    strip->setShowsHorizontalScrollIndicator(false);
    strip->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(strip));
    strip->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(strip));
    strip->setBackgroundColor(stripTheme().toolbarColor());
    strip->registerClass(Class<UICollectionViewCell>::of<UICollectionViewCell>(), kCellIdentifier);
    host->addSubview(strip);
    // Beside a notch, where the screen stands inside the safe area, the strip's colour reaches
    // the window's edges as a bar's does.
    BarUnderlayView::addBeside(strip);

    if (displayAddButton) {
        // The strip owns the button, so its handler holds the strip weakly; a strong capture would
        // keep both alive.
        std::weak_ptr<MultiTabView> weak = strip;
        strip->addImageButton_ = UIImageButton::initWithColorImage(
            "addtab",
            [weak](UIControl& button) {
                if (auto self = weak.lock()) self->newTab(button);
            },
            addButtonTag, strip->addButtonFrame(width));
        strip->addImageButton_->setBackgroundColor(stripTheme().toolbarColor());
        strip->addImageButton_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleBottomMargin);
        // The button is a subview of the host and not of the strip, so it stays in sight while an
        // empty strip is hidden.
        host->addSubview(strip->addImageButton_);
    }
    strip->showHideMe();
    return strip;
}

// Null when the parent is gone or does not implement the protocol, so callers test it each time.
MultiTabProtocol* MultiTabView::protocol() const { return dynamic_cast<MultiTabProtocol*>(parentController_.lock().get()); }

// Geometry ------------------------------------------------------------------------------------

UIEdgeInsets MultiTabView::sideInsets() const {
    // The navigation controller places a screen inside the safe area: only a parent view that
    // actually reaches beside it (one standing at the window's edge) leaves the strip and the
    // pages an inset to keep. A view not yet placed has none of its own.
    auto parent = parentController_.lock();
    if (!parent || !parent->isViewLoaded()) return UIEdgeInsetsZero;
    const UIEdgeInsets reach = parent->view()->safeAreaInsets();
    return {0, reach.left, 0, reach.right};
}

CGRect MultiTabView::stripFrame(double parentWidth) const {
    const UIEdgeInsets side = sideInsets();
    // A parent 400 wide with insets of 40 on both sides leaves 320, less stripHeight when the add
    // button takes its square at the right end.
    const double width = float(parentWidth - (addButton_ ? stripHeight : 0) - side.left - side.right);
    return CGRectMake(originalPosition_.x + side.left, originalPosition_.y + DeviceHelper::safeArea().y, width, stripHeight);
}

CGRect MultiTabView::addButtonFrame(double parentWidth) const {
    // With a position x of 0 the button begins exactly where the strip ends.
    return CGRectMake(parentWidth - stripHeight - sideInsets().right, originalPosition_.y + DeviceHelper::safeArea().y, stripHeight,
                      stripHeight);
}

CGRect MultiTabView::pageFrame() const {
    const UIEdgeInsets side = sideInsets();
    auto parent = parentController_.lock();
    const CGSize size = parent ? parent->view()->bounds().size : CGSizeZero;
    // Measured from the strip's present frame, so the strip must be placed before its pages. A
    // parent smaller than the space taken gives a size of 0, not a negative one.
    const double top = frame().origin.y + stripHeight;
    return CGRectMake(side.left + originalPosition_.x, top, std::max(0.0, size.width - side.left - side.right),
                      std::max(0.0, size.height - top));
}

void MultiTabView::resetContentFrame() {
    auto parent = parentController_.lock();
    if (!parent) return;
    const double width = (superview() ? superview() : parent->view())->bounds().size.width;
    setFrame(stripFrame(width));
    if (addImageButton_) addImageButton_->setFrame(addButtonFrame(width));
    const CGRect page = pageFrame();
    for (const TabPagePtr& tab : tabPages_) {
        // isViewLoaded is asked first because view() would load a page's view merely to place it.
        const UIViewControllerPtr& controller = tab->tabpageController();
        if (controller && controller->isViewLoaded() && controller->view()->frame() != page) controller->view()->setFrame(page);
    }
    if (tabPages_.empty()) return;
    std::weak_ptr<MultiTabView> weak = strongSelf();
    // The new width changes the width of the tabs, so the cells are reloaded; scrolling and
    // colouring wait for the completion to work on the cells that the reload gives.
    UIView::animateWithDuration(0, [this] { reloadData(); }, [weak](bool) {
        if (auto self = weak.lock()) {
            self->showSelectedTab();
            self->colourCells();
        }
    });
}

// Tabs ----------------------------------------------------------------------------------------

void MultiTabView::addPage(const UIViewControllerPtr& page, const std::optional<std::string>& title) {
    if (!page) return;
    // The page gets its frame and resizing here, as loadPage only adds the view to the parent.
    page->view()->setFrame(pageFrame());
    page->view()->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto tab = std::make_shared<TabPage>();
    // The count before the push is the place the tab is about to take: a third tab gets 2.
    tab->setIndex(tabPages_.size());
    tab->setTabpageController(page);
    tab->setTitle(title ? *title : LocalizedStrings::New());
    tabPages_.push_back(tab);
    showHideMe();
    reloadData();
    // The former page is still the current one when addPage returns; the new one is loaded only
    // after the delay.
    selectLater(tab, 0.02);
}

void MultiTabView::deletePage(std::uint64_t index) {
    if (index >= tabPages_.size()) return;
    // A sticky strip keeps its last tab.
    if (tabPages_.size() <= 1 && sticky1Tab_) return;
    // A pointer of its own keeps the tab alive through the parent's call and lets it be found
    // again afterwards.
    TabPagePtr closing = tabPages_[index];
    if (MultiTabProtocol* parent = protocol()) parent->tabClosed(closing);
    // The parent may have changed the strip while it heard of the closing.
    auto found = std::find(tabPages_.begin(), tabPages_.end(), closing);
    if (found == tabPages_.end()) return;
    index = std::uint64_t(found - tabPages_.begin());
    tabPages_.erase(found);
    // Tabs scrolled out of view get no cell now; their indexes must still say where they stand.
    for (std::size_t i = index; i < tabPages_.size(); ++i) tabPages_[i]->setIndex(i);

    // The tab shown stays selected when another closes: with 3 current, closing 1 gives 2 and
    // closing 5 gives 3. Closing the current tab 3 selects its left neighbour 2, and closing a
    // current tab 0 selects the new first tab.
    std::uint64_t next = 0;
    if (index != currentIndex_) next = index < currentIndex_ ? currentIndex_ - 1 : currentIndex_;
    else if (index > 0) next = index - 1;
    showHideMe();
    reloadData();
    // No selection will follow that could replace the closed page, so its view is taken out here.
    if (tabPages_.empty()) {
        removeCurrentPage();
        return;
    }
    // The minimum keeps the index within the list when currentIndex_ is older than the latest
    // removals.
    selectLater(tabPages_[std::min<std::uint64_t>(next, tabPages_.size() - 1)], 0.01);
}

void MultiTabView::selectLater(const TabPagePtr& page, double seconds) {
    std::weak_ptr<MultiTabView> weak = strongSelf();
    // Strip and tab are held weakly, and the tab's place is looked up when the time comes: it may
    // have moved by then, or been removed, in which case nothing is selected.
    std::weak_ptr<TabPage> weakPage = page;
    DispatchQueue::main()->after(seconds, [weak, weakPage] {
        auto self = weak.lock();
        auto page = weakPage.lock();
        if (!self || !page) return;
        auto found = std::find(self->tabPages_.begin(), self->tabPages_.end(), page);
        if (found != self->tabPages_.end()) self->selectTab(item(std::uint64_t(found - self->tabPages_.begin())));
    });
}

void MultiTabView::selectTab(const NSIndexPath& indexPath) {
    if (indexPath.item() < 0 || std::uint64_t(indexPath.item()) >= tabPages_.size()) return;
    // As in UIKit, selecting from code does not call didSelectItemAtIndexPath, so the page has to
    // be loaded explicitly.
    selectItemAtIndexPath(indexPath, true, UICollectionViewScrollPositionNone);
    loadPage(std::uint64_t(indexPath.item()));
}

void MultiTabView::selectLastTab() {
    if (tabPages_.empty()) return;
    selectTab(item(tabPages_.size() - 1));
}

void MultiTabView::loadPage(std::uint64_t index) {
    if (index >= tabPages_.size()) return;
    // Held by a pointer of its own because the parent may change the tabs in tabSelected, and the
    // reference to the controller below points into this tab.
    TabPagePtr tab = tabPages_[index];
    auto parent = parentController_.lock();
    // The page already shown (selected again as the device turns) stays where it is: taken out
    // of the window, its text being edited would lose the keyboard.
    const UIViewControllerPtr& shown = tab->tabpageController();
    // The same controller is not enough: if its view has left the parent, the page is added again.
    const bool alreadyShown = shown && shown == currentPage_ && parent && shown->isViewLoaded() &&
                              shown->view()->superview() == parent->view();
    if (currentPage_ && !alreadyShown) removeCurrentPage();
    currentPage_ = shown;
    if (currentPage_ && parent && !alreadyShown) parent->view()->addSubview(currentPage_->viewPtr());
    // The index and the tab are set before the two calls that read them. The parent is told last,
    // so it finds the strip already switched; it hears of a tab selected again too.
    currentIndex_ = index;
    tabPage_ = tab;
    showSelectedTab();
    colourCells();
    if (MultiTabProtocol* listener = protocol()) listener->tabSelected(tab);
}

void MultiTabView::removeCurrentPage() {
    if (currentPage_ && currentPage_->isViewLoaded()) currentPage_->view()->removeFromSuperview();
    currentPage_ = nullptr;
    // A null tabPage_ means that nothing is selected: showSelectedTab and refreshTitle then return
    // and colourCells dims every cell. currentIndex_ keeps its old value, so it must not be used
    // alone.
    tabPage_ = nullptr;
}

void MultiTabView::resetTabs() {
    // Unlike deletePage, this calls neither tabClosed nor tabSelected on the parent.
    removeCurrentPage();
    tabPages_.clear();
    reloadData();
    showHideMe();
}

void MultiTabView::showHideMe() { setHidden(tabPages_.empty()); }

void MultiTabView::refreshTitle() {
    if (!tabPage_) return;
    auto found = std::find(tabPages_.begin(), tabPages_.end(), tabPage_);
    if (found == tabPages_.end()) return;
    UICollectionViewCellPtr cell = cellForItemAtIndexPath(item(std::uint64_t(found - tabPages_.begin())));
    // A tab scrolled out of view has no cell; it takes its title in cellForItemAtIndexPath when it
    // gets one.
    if (!cell) return;
    if (auto caption = dynamic_cast<UILabel*>(cell->contentView()->viewWithTag(captionTag))) caption->setText(tabPage_->title());
}

void MultiTabView::newTab(UIControl&) {
    if (MultiTabProtocol* parent = protocol()) parent->newTab();
}

void MultiTabView::deleteTab(UIControl& button) {
    auto close = dynamic_cast<UIImageButton*>(&button);
    // The close button carries the tab its cell shows now. The tab is only handed to the parent
    // here; it leaves the strip when deletePage is called.
    TabPagePtr page = close ? close->extraData().asObjectOf<TabPage>() : nullptr;
    if (!page) return;
    if (MultiTabProtocol* parent = protocol()) parent->deleteTab(page);
}

// Cells ---------------------------------------------------------------------------------------

void MultiTabView::colourCell(UICollectionViewCell& cell, bool selected) const {
    const Theme& theme = stripTheme();
    cell.setBackgroundColor(selected ? theme.toolbarColor() : theme.dimmedToolbarColor());
    if (auto caption = dynamic_cast<UILabel*>(cell.contentView()->viewWithTag(captionTag)))
        caption->setTextColor(selected ? theme.labelColor() : theme.toolbarColor());
}

void MultiTabView::showSelectedTab() {
    // After a removal currentIndex_ can lie beyond the end until the delayed selection runs.
    if (!tabPage_ || currentIndex_ >= tabPages_.size()) return;
    scrollToItemAtIndexPath(item(currentIndex_), UICollectionViewScrollPositionNone, false);
}

// A cell drawn again (a reload, a scroll) shows its tab's state; the selected tab is the one
// loaded, wherever it now stands.
void MultiTabView::colourCells() {
    for (const UICollectionViewCellPtr& cell : visibleCells()) {
        auto path = indexPathForCell(cell.get());
        if (!path || std::uint64_t(path->item()) >= tabPages_.size()) continue;
        // Compared by tab and not by currentIndex_, which lags behind between a removal and the
        // next loadPage.
        colourCell(*cell, tabPage_ && tabPages_[std::size_t(path->item())] == tabPage_);
    }
}

std::int64_t MultiTabView::numberOfItemsInSection(UICollectionView&, std::int64_t) { return std::int64_t(tabPages_.size()); }

UICollectionViewCellPtr MultiTabView::cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) {
    UICollectionViewCellPtr cell = collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath);
    UIView* content = cell->contentView();
    auto caption = dynamic_cast<UILabel*>(content->viewWithTag(captionTag));
    // Only a new cell lacks the caption. Label and button are made once and reused with the cell,
    // so whatever differs from tab to tab must be set below, outside this block.
    if (!caption) {
        const Theme& theme = stripTheme();
        auto label = std::make_shared<UILabel>();
        label->setTag(captionTag);
        label->setFont(theme.MetroRowLabelFont());
        label->setBackgroundColor(UIColor::clearColor());
        label->setTextColor(theme.toolbarColor());
        label->setTextAlignment(NSTextAlignment::Center);
        label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        content->addSubview(label);
        std::weak_ptr<MultiTabView> weak = strongSelf();
        auto close = UIImageButton::initWithColorImage(
            "closetab",
            [weak](UIControl& button) {
                if (auto self = weak.lock()) self->deleteTab(button);
            },
            closeButtonTag, CGRectZero);
        close->setBackgroundColor(UIColor::clearColor());
        content->addSubview(close);
        // The content view holds the label from here on, which keeps this plain pointer valid
        // after the block.
        caption = label.get();
    }
    auto close = dynamic_cast<UIImageButton*>(content->viewWithTag(closeButtonTag));
    const std::size_t row = std::size_t(indexPath.item());
    const TabPagePtr& tab = tabPages_[row];
    caption->setFrame(cell->bounds());
    // The first tab of a sticky strip can never be closed: it shows no close button.
    const bool closable = !(row == 0 && sticky1Tab_);
    close->setFrame(closable ? CGRectMake(0, 0, kCloseButtonSize, kCloseButtonSize) : CGRectZero);
    close->setHidden(!closable);
    // The caption covers the whole cell, so the button must lie above it to be seen and touched.
    content->bringSubviewToFront(close);
    tab->setIndex(row);
    // A reused cell still carries its former tab; without this line its button would name the
    // wrong one.
    close->setExtraData(tab);
    caption->setText(tab->title());
    colourCell(*cell, tab == tabPage_);
    return cell;
}

void MultiTabView::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) {
    loadPage(std::uint64_t(indexPath.item()));
}

std::optional<CGSize> MultiTabView::sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath&) {
    const double count = double(std::max<std::size_t>(1, tabPages_.size()));
    // Tabs share the strip evenly, 4 tabs in 600 taking 150 each, until that falls below
    // minimumTabWidth; from then on they keep the minimum and the strip scrolls. Counting at least
    // one tab avoids dividing by zero.
    const double width = std::max(minimumTabWidth, double(float(bounds().size.width / count)));
    return CGSize{width, stripHeight};
}
