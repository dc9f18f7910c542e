/*
 * Keeps an ordered list of segments, shares the width among them and turns a tap into a selection.
 * Labels, drawing and hit testing all take their geometry from rectForSegmentAtIndex, so they
 * agree on where a segment lies. Titles are label subviews coloured during layout, while pictures,
 * the selected fill and the lines are painted in drawRect; a change of colour therefore needs both
 * a layout and a redraw. The selection is an index into the list, so inserting and removing
 * segments must move it along. A tap takes two steps: touchesEnded keeps the point, and
 * didTapInside finds the segment under it.
 */
#include "platform/ui/UISegmentedControl.h"

#include <algorithm>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UITouch.h"

UISegmentedControl::UISegmentedControl(std::vector<std::string> items) : UIControl(CGRectZero) {
    setOpaque(false);
    // The values are title, picture, enabled, width and label; the label stays null until
    // refreshLabels makes it.
    for (auto& title : items) segments_.push_back({std::move(title), nullptr, true, 0, nullptr});
    refreshLabels();
    // Comes after the segments are added, since the size depends on their number and contents.
    // With no segments it is 10 by 29.
    setFrame({CGPointZero, sizeThatFits(CGSizeZero)});
}

UISegmentedControlPtr UISegmentedControl::initWithItems(const Array& items) {
    // Starts empty and fills the list directly, because the constructor takes titles only; labels
    // and size then have to be worked out again.
    auto control = std::make_shared<UISegmentedControl>();
    for (const Value& item : items) {
        if (auto image = item.asObjectOf<UIImage>()) control->segments_.push_back({std::nullopt, image, true, 0, nullptr});
        else control->segments_.push_back({item.isString() ? item.asString() : item.description(), nullptr, true, 0, nullptr});
    }
    control->refreshLabels();
    control->setFrame({CGPointZero, control->sizeThatFits(CGSizeZero)});
    return control;
}

// Makes the labels that are missing and writes every title again, so it can be called after any
// change to the list without adding a label twice.
void UISegmentedControl::refreshLabels() {
    for (auto& s : segments_) {
        if (!s.label) {
            s.label = std::make_shared<UILabel>();
            s.label->setTextAlignment(NSTextAlignment::Center);
            s.label->setFont(UIFont::systemFontOfSize(13));
            addSubview(s.label);
        }
        // A picture segment draws its picture instead.
        s.label->setText(s.title.value_or(std::string()));
        // The label is hidden, not removed, so a later setTitle can use it again.
        s.label->setHidden(!s.title);
    }
    setNeedsLayout();
    setNeedsDisplay();
}

void UISegmentedControl::insertSegment(Segment segment, std::int64_t at) {
    // With three segments, 9 becomes 3 and appends, and -1 becomes 0.
    at = std::clamp<std::int64_t>(at, 0, numberOfSegments());
    segments_.insert(segments_.begin() + at, std::move(segment));
    // Keeps the same segment selected: with 1 selected, inserting at 0 or 1 makes it 2, while
    // inserting at 2 leaves it at 1.
    if (selected_ != UISegmentedControlNoSegment && selected_ >= at) ++selected_;
    refreshLabels();
}

void UISegmentedControl::insertSegmentWithTitle(const std::string& title, std::int64_t segment, bool) {
    insertSegment({title, nullptr, true, 0, nullptr}, segment);
}

void UISegmentedControl::insertSegmentWithImage(const UIImagePtr& image, std::int64_t segment, bool) {
    insertSegment({std::nullopt, image, true, 0, nullptr}, segment);
}

void UISegmentedControl::removeSegmentAtIndex(std::int64_t segment, bool) {
    if (segment < 0 || segment >= numberOfSegments()) return;
    // The label is also held by the view tree, so erasing the segment alone would leave its title
    // on the control.
    if (segments_[std::size_t(segment)].label) segments_[std::size_t(segment)].label->removeFromSuperview();
    segments_.erase(segments_.begin() + segment);
    // Removing the selected segment clears the selection. With 2 selected, removing 0 moves the
    // selection to 1, which is the same segment at its new place.
    if (selected_ == segment) selected_ = UISegmentedControlNoSegment;
    else if (selected_ > segment) --selected_;
    refreshLabels();
}

void UISegmentedControl::removeAllSegments() {
    for (auto& s : segments_)
        if (s.label) s.label->removeFromSuperview();
    segments_.clear();
    selected_ = UISegmentedControlNoSegment;
    // No labels are left to place, so a redraw is enough.
    setNeedsDisplay();
}

void UISegmentedControl::setTitle(const std::string& title, std::int64_t segment) {
    if (segment < 0 || segment >= numberOfSegments()) return;
    segments_[std::size_t(segment)].title = title;
    // A picture left here would be drawn together with the title, since drawRect looks only at the
    // picture.
    segments_[std::size_t(segment)].image = nullptr;
    refreshLabels();
}

std::optional<std::string> UISegmentedControl::titleForSegmentAtIndex(std::int64_t segment) const {
    if (segment < 0 || segment >= numberOfSegments()) return std::nullopt;
    return segments_[std::size_t(segment)].title;
}

void UISegmentedControl::setImage(const UIImagePtr& image, std::int64_t segment) {
    if (segment < 0 || segment >= numberOfSegments()) return;
    segments_[std::size_t(segment)].image = image;
    // Clearing the title is what makes refreshLabels hide the label. A null picture therefore
    // leaves the segment blank.
    segments_[std::size_t(segment)].title = std::nullopt;
    refreshLabels();
}

UIImagePtr UISegmentedControl::imageForSegmentAtIndex(std::int64_t segment) const {
    if (segment < 0 || segment >= numberOfSegments()) return nullptr;
    return segments_[std::size_t(segment)].image;
}

void UISegmentedControl::setEnabled(bool enabled, std::int64_t segment) {
    if (segment < 0 || segment >= numberOfSegments()) return;
    // Disabling the selected segment doesn't deselect it: it keeps its fill, its content turns
    // grey and taps on it are ignored.
    segments_[std::size_t(segment)].enabled = enabled;
    setNeedsLayout();
    setNeedsDisplay();
}

// False for an index outside the list, UISegmentedControlNoSegment included, which didTapInside
// relies on. The control's own enabled state is not consulted.
bool UISegmentedControl::isEnabledForSegmentAtIndex(std::int64_t segment) const {
    return segment >= 0 && segment < numberOfSegments() && segments_[std::size_t(segment)].enabled;
}

void UISegmentedControl::setWidth(double width, std::int64_t segment) {
    if (segment < 0 || segment >= numberOfSegments()) return;
    // A negative width becomes 0, which means a share of the free room.
    segments_[std::size_t(segment)].width = std::max(0.0, width);
    setNeedsLayout();
    setNeedsDisplay();
}

double UISegmentedControl::widthForSegmentAtIndex(std::int64_t segment) const {
    if (segment < 0 || segment >= numberOfSegments()) return 0;
    return segments_[std::size_t(segment)].width;
}

void UISegmentedControl::setSelectedSegmentIndex(std::int64_t segment) {
    // An index outside the list clears the selection instead of being clamped.
    selected_ = segment >= 0 && segment < numberOfSegments() ? segment : UISegmentedControlNoSegment;
    setNeedsLayout();
    setNeedsDisplay();
}

// Fixed widths are taken off first and the rest is split among the segments of width 0. In a
// control 300 wide with widths 60, 0 and 0, each share is 120, so segment 2 starts at 180. If the
// fixed widths exceed the control, the shares are 0 and the row runs past the edge; if all are
// fixed, spare room stays empty on the right.
CGRect UISegmentedControl::rectForSegmentAtIndex(std::int64_t segment) const {
    if (segment < 0 || segment >= numberOfSegments()) return CGRectZero;
    CGRect b = bounds();
    double fixed = 0;
    int flexible = 0;
    for (const auto& s : segments_) {
        fixed += s.width;
        if (s.width == 0) ++flexible;
    }
    double share = flexible ? std::max(0.0, b.size.width - fixed) / flexible : 0;
    double x = 0;
    for (std::int64_t i = 0; i < segment; ++i) x += segments_[std::size_t(i)].width > 0 ? segments_[std::size_t(i)].width : share;
    double w = segments_[std::size_t(segment)].width > 0 ? segments_[std::size_t(segment)].width : share;
    return CGRectMake(x, 0, w, b.size.height);
}

// A point in the empty room to the right of fixed-width segments belongs to none.
std::int64_t UISegmentedControl::segmentAtPoint(CGPoint point) const {
    for (std::int64_t i = 0; i < numberOfSegments(); ++i)
        if (CGRectContainsPoint(rectForSegmentAtIndex(i), point)) return i;
    return UISegmentedControlNoSegment;
}

CGSize UISegmentedControl::sizeThatFits(CGSize) const {
    double widest = 0;
    UIFont font = UIFont::systemFontOfSize(13);
    // Every segment is allowed the widest content plus 20 points: contents of 30, 50 and 40 give 3
    // times 70, or 210. Widths set with setWidth are not counted.
    for (const auto& s : segments_) {
        const double content = s.image ? s.image->size().width : s.title ? font.sizeOfString(*s.title).width : 0;
        widest = std::max(widest, content + 20);
    }
    return {std::max(widest * double(segments_.size()), 10.0), 29};
}

// Expects a valid index. Disabled is tested first, so a disabled segment is grey even when
// selected; a flashed one counts as selected, to stand out against its fill.
UIColor UISegmentedControl::contentColor(std::int64_t segment) {
    const Segment& s = segments_[std::size_t(segment)];
    if (!isEnabled() || !s.enabled) return UIColor::colorWithWhite(0.75, 1);
    return segment == selected_ || segment == flashed_ ? UIColor::whiteColor() : tintColor();
}

void UISegmentedControl::layoutSubviews() {
    for (std::int64_t i = 0; i < numberOfSegments(); ++i) {
        const Segment& s = segments_[std::size_t(i)];
        if (!s.label) continue;
        s.label->setFrame(CGRectInset(rectForSegmentAtIndex(i), 4, 0));
        s.label->setTextColor(contentColor(i));
    }
}

// The segment must have a picture, which drawRect checks before calling.
CGRect UISegmentedControl::imageRectForSegment(std::int64_t segment) const {
    const UIImagePtr& image = segments_[std::size_t(segment)].image;
    const CGRect room = CGRectInset(rectForSegmentAtIndex(segment), 4, 3);
    CGSize size = image->size();
    // Keeps the divisions below away from zero and gives an empty rectangle when there is no
    // picture or no room.
    if (size.width <= 0 || size.height <= 0 || room.size.width <= 0 || room.size.height <= 0) return CGRectZero;
    // The limit of 1 means a picture is never enlarged. A segment of 60 by 29 has 52 by 23 of
    // room, so a picture of 40 by 46 is halved to 20 by 23.
    const double shrink = std::min({1.0, room.size.width / size.width, room.size.height / size.height});
    size = {size.width * shrink, size.height * shrink};
    return CGRectMake(CGRectGetMidX(room) - size.width / 2, CGRectGetMidY(room) - size.height / 2, size.width, size.height);
}

void UISegmentedControl::tintColorDidChange() {
    setNeedsLayout();
    setNeedsDisplay();
}

void UISegmentedControl::drawRect(CGRect) {
    CGContext* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    // Half a point in, so that the outline, 1 point wide and centred on its path, stays inside the
    // bounds.
    CGRect b = CGRectInset(bounds(), 0.5, 0.5);
    CGColor tint = isEnabled() ? tintColor().cgColor() : CGColor{0.75, 0.75, 0.75, 1};
    for (std::int64_t i = 0; i < numberOfSegments(); ++i) {
        if (i != selected_ && i != flashed_) continue;
        // The fill is clipped to the rounded outline so that the end segments don't paint over the
        // corners. Restoring the state lifts the clip before the outline and lines are drawn.
        c->saveGState();
        c->beginPath();
        c->addRoundedRect(b, 4);
        c->clip();
        c->setFillColor(tint);
        c->fillRect(rectForSegmentAtIndex(i));
        c->restoreGState();
    }
    c->setStrokeColor(tint);
    c->setFillColor(tint);  // the lines between segments
    c->setLineWidth(1);
    c->beginPath();
    c->addRoundedRect(b, 4);
    c->strokePath();
    // Starts at 1 because each line sits on a segment's left edge, and the first one's is the
    // outline.
    for (std::int64_t i = 1; i < numberOfSegments(); ++i) {
        double x = rectForSegmentAtIndex(i).origin.x;
        c->fillRect(CGRectMake(x - 0.5, 0, 1, bounds().size.height));
    }
    // Pictures come after the fills, which would otherwise cover them.
    for (std::int64_t i = 0; i < numberOfSegments(); ++i) {
        const UIImagePtr& image = segments_[std::size_t(i)].image;
        if (!image) continue;
        const CGRect at = imageRectForSegment(i);
        // As the platform does, a segment draws its picture as a template unless told otherwise.
        if (image->renderingMode() == UIImageRenderingMode::AlwaysOriginal) image->drawInRect(*c, at);
        else image->imageWithRenderingMode(UIImageRenderingMode::AlwaysTemplate)->drawInRect(*c, at, contentColor(i).cgColor());
    }
}

void UISegmentedControl::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    // Stored before the base class handles the touch, because didTapInside is given no point and
    // reads this one.
    if (!touches.empty()) lastTouch_ = (*touches.begin())->locationInView(this);
    UIControl::touchesEnded(touches, event);
}

void UISegmentedControl::didTapInside() {
    std::int64_t segment = segmentAtPoint(lastTouch_);
    if (!isEnabledForSegmentAtIndex(segment)) return;
    if (momentary_) {
        // Lit while the action runs and for a moment after.
        // The action reads the tapped segment; afterwards none is selected.
        flashed_ = segment;
        selected_ = segment;
        setNeedsLayout();
        setNeedsDisplay();
        sendActionsForControlEvents(UIControlEventValueChanged);
        // No new redraw is asked for: flashed_ still names the segment, so it looks the same until
        // the timer clears it.
        selected_ = UISegmentedControlNoSegment;
        // The control may be destroyed before the delay is over; a weak pointer neither keeps it
        // alive nor leaves the block with a dangling one.
        std::weak_ptr<Object> weak = weak_from_this();
        DispatchQueue::main()->after(0.15, [weak] {
            if (auto self = std::dynamic_pointer_cast<UISegmentedControl>(weak.lock())) {
                self->flashed_ = UISegmentedControlNoSegment;
                self->setNeedsLayout();
                self->setNeedsDisplay();
            }
        });
        return;
    }
    // A tap on the segment already selected sends no action.
    if (segment == selected_) return;
    // Set before the action is sent, so that its handlers read the new index.
    setSelectedSegmentIndex(segment);
    sendActionsForControlEvents(UIControlEventValueChanged);
}
