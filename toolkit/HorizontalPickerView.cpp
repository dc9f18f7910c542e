/*
 * Keeps a paging scroll view filled with a few labels around the current offset. The scroll
 * delegate drives two paths: movement runs tileViews, which recycles labels that fell out of range
 * and places the missing ones, and the end of a swipe runs determineCurrentItem, which turns the
 * offset into an index and reports it. Labels store no index; indexOf works it out from their x
 * position, so placement and lookup must use the same item width. A change of width therefore goes
 * through reloadData, which drops the labels and starts again.
 */
#include "toolkit/HorizontalPickerView.h"

#include <cmath>

#include "foundation/ColorPalette.h"
#include "platform/ui/UIGraphics.h"

namespace {

// The bundle picture as a silhouette in the colour: every pixel keeps its alpha and takes
// the colour, at the picture's size and scale.
UIImagePtr tinted(const std::string& name, const UIColor& color) {
    UIImagePtr image = UIImage::imageNamed(name);
    // A missing picture gives nullptr, and drawRect skips that layer.
    if (!image) return nullptr;
    // Not opaque, so the transparent parts of the picture stay transparent.
    UIGraphicsBeginImageContextWithOptions(image->size(), false, image->scale());
    if (CGContext* context = UIGraphicsGetCurrentContext())
        image->imageWithRenderingMode(UIImageRenderingMode::AlwaysTemplate)
            ->drawInRect(*context, CGRect{CGPointZero, image->size()}, color.cgColor());
    UIImagePtr out = UIGraphicsGetImageFromCurrentImageContext();
    // Runs even when there was no current context, to balance the begin call above.
    UIGraphicsEndImageContext();
    return out;
}

}  // namespace

// The strip's scroll view reports here: tiling on every move, the choice at rest.
class HorizontalPickerView::ScrollDelegate : public UIScrollViewDelegate {
public:
    // The owner is a plain pointer; the picker's destructor clears it, hence the null checks in
    // the callbacks.
    explicit ScrollDelegate(HorizontalPickerView* owner) : owner_(owner) {}
    void scrollViewDidScroll(UIScrollView&) override {
        if (owner_) owner_->tileViews();
    }
    void scrollViewDidEndDecelerating(UIScrollView&) override {
        if (owner_) owner_->determineCurrentItem();
    }
    HorizontalPickerView* owner_;
};

HorizontalPickerView::Colors HorizontalPickerView::Colors::defaults() {
    const ColorComponents& blue = ColorPalette::themeColor("Blue");
    return {UIColor::colorWithRed(blue.red, blue.green, blue.blue, blue.alpha), UIColor::whiteColor()};
}

HorizontalPickerView::HorizontalPickerView(CGRect frame, Colors colors) : UIView(frame) {
    // Must come first: the scroll view's frame below is cut from the bounds by peekInset_.
    setup();
    contentView_ = std::make_shared<UIScrollView>(UIEdgeInsetsInsetRect(bounds(), peekInset_));
    // The neighbouring items show in the peek margins.
    contentView_->setClipsToBounds(false);
    contentView_->setShowsHorizontalScrollIndicator(false);
    contentView_->setShowsVerticalScrollIndicator(false);
    contentView_->setPagingEnabled(true);
    contentView_->setScrollsToTop(false);
    scrollDelegate_ = std::make_shared<ScrollDelegate>(this);
    contentView_->setDelegate(scrollDelegate_);
    addSubview(contentView_);

    backgroundImage_ = tinted("wheelBackground", colors.barColor);
    // The top and bottom 5 points keep their height while the middle stretches; the glass keeps 1
    // point at its left and right edges in the same way.
    if (backgroundImage_) backgroundImage_ = backgroundImage_->resizableImageWithCapInsets(UIEdgeInsetsMake(5, 0, 5, 0));
    glassImage_ = tinted("stretchableGlass", colors.barColor);
    if (glassImage_) glassImage_ = glassImage_->resizableImageWithCapInsets(UIEdgeInsetsMake(0, 1, 0, 1));
    shadowImage_ = tinted("shadowOverlay", colors.titleColor);

    layer()->setCornerRadius(3);
    // The scroll view does not clip, so this is what cuts neighbouring items off at the strip's
    // rounded edge.
    layer()->setMasksToBounds(true);
    layer()->setBorderColor(colors.titleColor);
    layer()->setBorderWidth(0.5);
}

HorizontalPickerView::~HorizontalPickerView() {
    // The scroll view may outlive the picker in someone's hands: it reports to nobody then.
    if (scrollDelegate_) scrollDelegate_->owner_ = nullptr;
}

void HorizontalPickerView::setup() {
    itemFont_ = UIFont::boldSystemFontOfSize(24);
    itemColor_ = UIColor::blackColor();
    showGlass_ = false;
    peekInset_ = UIEdgeInsetsZero;
    currentIndex_ = 0;
    itemCount_ = 0;
    visibleViews_.clear();
    recycledViews_.clear();
}

// One page is one item, so the width is that of the inset scroll view, not of the picker: a
// 112-point strip with 20-point side insets has 72-point items.
double HorizontalPickerView::itemWidth() const { return contentView_->frame().size.width; }

// Reload and selection ------------------------------------------------------------------------

void HorizontalPickerView::reloadData() {
    currentIndex_ = 0;
    itemCount_ = 0;
    for (const auto& label : visibleViews_) label->removeFromSuperview();
    for (const auto& label : recycledViews_) label->removeFromSuperview();
    visibleViews_ = {};
    recycledViews_ = {};
    auto source = dataSource_.lock();
    // No data source, or a negative answer, counts as an empty list.
    itemCount_ = source ? std::max<std::int64_t>(0, source->numberOfItemsInPickerView(*this)) : 0;
    // Moving the offset can already call tileViews through the scroll delegate, so the old labels
    // are gone and the new count is set by now. The tileViews call at the end covers an offset
    // that was 0 already and did not move.
    scrollToIndex(0, false);
    CGRect frame = contentView_->frame();
    contentView_->setContentSize({frame.size.width * double(itemCount_), frame.size.height});
    tileViews();
}

void HorizontalPickerView::setSelectedItem(std::int64_t index) {
    // Below 0 would scroll before the first item: ignored like an index past the end.
    if (index < 0 || index >= itemCount_) return;
    // Stored here because determineCurrentItem runs only when a swipe has slowed to a stop, not
    // after a scroll made by code.
    currentIndex_ = index;
    scrollToIndex(index, false);
}

void HorizontalPickerView::selectItemAtIndex(std::int64_t index, bool animated) {
    if (index < 0 || index >= itemCount_) return;
    // selectedItem() keeps its old value even once the scroll has finished.
    scrollToIndex(index, animated);
}

void HorizontalPickerView::scrollToIndex(std::int64_t index, bool animated) {
    // There is no range check here; callers pass a checked index or 0. With 112-point items, index
    // 3 scrolls to x = 336.
    contentView_->setContentOffset({itemWidth() * double(index), 0}, animated);
}

void HorizontalPickerView::determineCurrentItem() {
    double width = itemWidth();
    // Rounds to the nearest item, so a resting offset a hair short still counts: 335.9 / 112 is
    // 2.999, giving 3. A zero width gives 0 instead of a division by zero.
    currentIndex_ = width > 0 ? std::int64_t(std::lround(contentView_->contentOffset().x / width)) : 0;
    // Holds the picker for the length of the call, in case the delegate lets go of it.
    auto keep = self();
    if (auto delegate = delegate_.lock()) delegate->didSelectItem(*this, currentIndex_);
}

// Appearance ---------------------------------------------------------------------------------

void HorizontalPickerView::setItemFont(UIFont font) {
    itemFont_ = std::move(font);
    for (const auto& label : visibleViews_) label->setFont(itemFont_);
    // Labels set aside need the new font too, because tileViews styles a label only when it makes
    // it. The same goes for the colour below.
    for (const auto& label : recycledViews_) label->setFont(itemFont_);
}

void HorizontalPickerView::setItemColor(UIColor color) {
    itemColor_ = std::move(color);
    for (const auto& label : visibleViews_) label->setTextColor(itemColor_);
    for (const auto& label : recycledViews_) label->setTextColor(itemColor_);
}

void HorizontalPickerView::setShowGlass(bool show) {
    if (showGlass_ == show) return;
    showGlass_ = show;
    setNeedsDisplay();
}

void HorizontalPickerView::setPeekInset(UIEdgeInsets inset) {
    // Returning early for an equal inset also keeps the current selection, which a reload would
    // reset.
    if (peekInset_ == inset) return;
    peekInset_ = inset;
    // The frame has to change before the reload, which takes the item width from it.
    contentView_->setFrame(UIEdgeInsetsInsetRect(bounds(), peekInset_));
    reloadData();
    contentView_->setNeedsDisplay();
}

// Tiling -------------------------------------------------------------------------------------

std::int64_t HorizontalPickerView::indexOf(const UILabel& label) const {
    double width = itemWidth();
    // Reverses the placement in configureView: x = 336 with 112-point items is item 3. It holds
    // only while the width is the one the label was placed with.
    return width > 0 ? std::int64_t(label.frame().origin.x / width) : 0;
}

bool HorizontalPickerView::isDisplayingViewForIndex(std::int64_t index) const {
    for (const auto& label : visibleViews_)
        if (indexOf(*label) == index) return true;
    return false;
}

std::shared_ptr<UILabel> HorizontalPickerView::dequeueRecycledView() {
    if (recycledViews_.empty()) return nullptr;
    // The set is ordered by pointer, so which label comes out is arbitrary; it still has its old
    // text and position until configureView runs.
    auto label = *recycledViews_.begin();
    recycledViews_.erase(recycledViews_.begin());
    return label;
}

void HorizontalPickerView::configureView(UILabel& label, std::int64_t index) {
    auto source = dataSource_.lock();
    if (source)
        if (auto title = source->titleForItem(*this, index)) label.setText(*title);
    CGRect frame = label.frame();
    // Only x changes; y and size stay as they were when the label was made.
    label.setFrame(CGRectMake(itemWidth() * double(index), frame.origin.y, frame.size.width, frame.size.height));
}

void HorizontalPickerView::tileViews() {
    double width = itemWidth();
    if (width <= 0) return;
    // Rounds down, so halfway between items 3 and 4 (offset 392, width 112) gives 3 and the range
    // 1 to 5 in a list of ten. A pull past the start gives a negative number, which the next line
    // clamps.
    std::int64_t current = std::int64_t(std::floor(contentView_->contentOffset().x / width));
    std::int64_t first = std::max<std::int64_t>(current - 2, 0);
    // For an empty list this is -1, so any label left is recycled and the placing loop does not
    // run.
    std::int64_t last = std::min<std::int64_t>(current + 2, itemCount_ - 1);

    for (const auto& label : visibleViews_) {
        std::int64_t index = indexOf(*label);
        if (index < first || index > last) {
            // The label is not erased from visibleViews_ here, since that would invalidate the
            // iterator of this loop; the erasing follows below.
            recycledViews_.insert(label);
            label->removeFromSuperview();
        }
    }
    for (const auto& label : recycledViews_) visibleViews_.erase(label);

    double height = contentView_->frame().size.height;
    for (std::int64_t index = first; index <= last; ++index) {
        if (isDisplayingViewForIndex(index)) continue;
        auto label = dequeueRecycledView();
        if (!label) {
            label = std::make_shared<UILabel>(CGRectMake(0, 0, width, height));
            label->setBackgroundColor(UIColor::clearColor());
            label->setFont(itemFont_);
            label->setTextColor(itemColor_);
            label->setTextAlignment(NSTextAlignment::Center);
        }
        configureView(*label, index);
        // Reused labels were taken out of the scroll view when recycled, so they are added again
        // just like new ones.
        contentView_->addSubview(label);
        visibleViews_.insert(label);
    }
}

// Drawing and touches -------------------------------------------------------------------------

void HorizontalPickerView::drawRect(CGRect rect) {
    CGRect b = bounds();
    // The order sets the layers: background, then shading, then glass. The item labels are
    // subviews and appear above all three.
    if (backgroundImage_) backgroundImage_->drawInRect(b);
    UIView::drawRect(rect);
    if (shadowImage_) shadowImage_->drawInRect(b);
    if (showGlass_ && glassImage_) {
        CGRect f = frame();
        // A 60-point band in the middle: on a 112-point strip it runs from x = 26 to 86.
        glassImage_->drawInRect(CGRectMake(f.size.width / 2 - 30, 0, 60, f.size.height));
    }
}

UIView* HorizontalPickerView::hitTest(CGPoint point, UIEvent* event) {
    // A hidden, disabled or almost transparent picker takes no touches, so they can reach what
    // lies behind it.
    if (isHidden() || !isUserInteractionEnabled() || alpha() < 0.01) return nullptr;
    // Anywhere on the strip, peek margins included, the scroll view takes the swipe.
    return pointInside(point, event) ? contentView_.get() : nullptr;
}
