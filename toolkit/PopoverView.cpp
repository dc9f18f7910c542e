/*
 * Draws the bubble and its arrow as one outline and lays out the title and content inside it.
 * setupViews chooses the frames from the arrow's side and whether there is a title, and runs again
 * whenever the frame, bounds or content change. drawRect clips to the outline from addContentPath,
 * so it can paint the bar and body as plain rectangles. The arrow's position comes from
 * relativeOrigin_, which is in the bubble's own coordinates.
 */
#include "toolkit/PopoverView.h"

#include <algorithm>

#include "platform/ui/UIFont.h"
#include "platform/ui/UIGraphics.h"
#include "toolkit/PathPen.h"
#include "toolkit/ThemedLabelStyle.h"

namespace {

// The room kept free on the arrow's side. The fixed frames in setupViews include the same 20
// points, so the two must change together.
constexpr double kArrowDepth = 20;
constexpr double kArrowWidth = 20;

// A tint outside 0 to 4 gives nothing, and drawRect then falls back to the toolbar colour.
std::optional<UIColor> bodyColorForTint(std::int32_t tint) {
    switch (tint) {
    case 0: return UIColor::colorWithRed(1, 1, 1, 1);
    case 1: return UIColor::colorWithRed(0.1, 0.1, 0.1, 1);
    case 2: return UIColor::colorWithRed(0.6, 0.6, 0.6, 1);
    case 3: return UIColor::colorWithRed(0.18, 0.3, 0.03, 1);
    case 4: return UIColor::colorWithRed(0.36, 0, 0.09, 1);
    default: return std::nullopt;
    }
}

UIColor toolbarColor() {
    ThemePtr theme = currentTheme();
    return theme ? theme->toolbarColor() : UIColor::colorWithWhite(0.2, 1);
}

}  // namespace

PopoverView::PopoverView(CGRect frame) : UIView(frame) {
    setBackgroundColor(UIColor::clearColor());
    setClipsToBounds(true);
    layer()->setShadowOpacity(0.7);
    layer()->setShadowRadius(5);
    layer()->setShadowOffset({-3, 3});
    titleLabel_ = std::make_shared<UILabel>();
    titleLabel_->setBackgroundColor(UIColor::clearColor());
    if (ThemePtr theme = currentTheme()) titleLabel_->setTextColor(theme->buttonTitleColor());
    titleLabel_->setTextAlignment(NSTextAlignment::Center);
    titleLabel_->setFont(UIFont::fontWithName("HelveticaNeue-Bold", 16).value_or(UIFont::boldSystemFontOfSize(16)));
    addSubview(titleLabel_);
    setupViews();
}

// Only asks for a redraw; title and content move to the new side at the next setupViews, for
// instance through setFrame.
void PopoverView::setArrowDirection(unsigned direction) {
    arrowDirection_ = direction;
    setNeedsDisplay();
}

void PopoverView::addContentView(const UIViewPtr& view) {
    // Passing the current view again skips the removal and only repeats the layout; a different
    // view replaces the old one, and null just removes it.
    if (view != contentView_) {
        if (contentView_) contentView_->removeFromSuperview();
        contentView_ = view;
        if (contentView_) addSubview(contentView_);
    }
    setupViews();
}

void PopoverView::setBorder(bool border) {
    border_ = border;
    if (!border) {
        if (contentView_) {
            contentView_->setClipsToBounds(true);
            contentView_->layer()->setCornerRadius(radius_);
        }
        setClipsToBounds(true);
        draw3dBorder_ = false;
    }
}

// Keeps a margin of 10 plus 20 for the arrow's side, and 30 more for a title. At 200 by 300 with
// an Up arrow, the title is at y 30, and the content takes y 60 to 290 with a title or 30 to 290
// without. With a Down arrow titled content runs from 40 to 270, leaving 10 and the arrow's 20
// below.
void PopoverView::setupViews() {
    const double w = bounds().size.width, h = bounds().size.height;
    const bool titled = !title_.empty();
    CGRect label, titledContent, plainContent;
    switch (arrowDirection_) {
    case PopoverArrowDirectionUp:
        label = CGRectMake(10, 30, w - 20, 20);
        titledContent = CGRectMake(10, 60, w - 20, h - 70);
        plainContent = CGRectMake(10, 30, w - 20, h - 40);
        break;
    case PopoverArrowDirectionDown:
        label = CGRectMake(10, 10, w - 20, 20);
        titledContent = CGRectMake(10, 40, w - 20, h - 70);
        plainContent = CGRectMake(10, 10, w - 20, h - 40);
        break;
    case PopoverArrowDirectionLeft:
        label = CGRectMake(10, 10, w - 20, 20);
        titledContent = CGRectMake(30, 40, w - 40, h - 50);
        plainContent = CGRectMake(30, 10, w - 40, h - 20);
        break;
    case PopoverArrowDirectionRight:
        label = CGRectMake(10, 10, w - 20, 20);
        titledContent = CGRectMake(10, 40, w - 40, h - 50);
        plainContent = CGRectMake(10, 10, w - 40, h - 20);
        break;
    case PopoverArrowDirectionNone:
        label = CGRectMake(10, 10, w - 20, 20);
        titledContent = CGRectMake(10, 40, w - 20, h - 50);
        plainContent = CGRectMake(10, 10, w - 20, h - 20);
        break;
    // A direction that is neither a single side nor None has no layout: the frames stay as they
    // are and only the text is updated.
    default:
        titleLabel_->setText(title_);
        return;
    }
    // A bubble cut very small keeps its pieces at zero size rather than negative.
    auto sane = [](CGRect r) {
        r.size.width = std::max(0.0, r.size.width);
        r.size.height = std::max(0.0, r.size.height);
        return r;
    };
    titleLabel_->setFrame(sane(label));
    if (contentView_) contentView_->setFrame(sane(titled ? titledContent : plainContent));
    titleLabel_->setText(title_);
}

// The body without its arrow, inset by b on each side. At 200 by 300 with b at 2, an Up arrow
// gives (2, 22) sized 196 by 276, so the body ends at 298.
CGRect PopoverView::bodyRect(double b, unsigned arrow) const {
    const double W = bounds().size.width, H = bounds().size.height;
    switch (arrow) {
    case PopoverArrowDirectionUp: return CGRectMake(b, b + kArrowDepth, W - 2 * b, H - kArrowDepth - 2 * b);
    case PopoverArrowDirectionDown: return CGRectMake(b, b, W - 2 * b, H - kArrowDepth - 2 * b);
    case PopoverArrowDirectionLeft: return CGRectMake(b + kArrowDepth, b, W - kArrowDepth - 2 * b, H - 2 * b);
    case PopoverArrowDirectionRight: return CGRectMake(b, b, W - kArrowDepth - 2 * b, H - 2 * b);
    default: return CGRectMake(b, b, W - 2 * b, H - 2 * b);
    }
}

void PopoverView::addContentPath(CGContext& context, double borderWidth, unsigned arrow) const {
    const double W = bounds().size.width, H = bounds().size.height;
    // Without a border the given width is ignored and the outline is inset by 10.
    const double b = border_ ? borderWidth : 10;
    const CGRect body = bodyRect(b, arrow);
    const double left = CGRectGetMinX(body), right = CGRectGetMaxX(body);
    const double top = CGRectGetMinY(body), bottom = CGRectGetMaxY(body);
    // At most half the body's shorter side, so that opposite corners cannot overlap: a radius of
    // 10 in a body 12 high becomes 6. A body of negative size gives 0.
    const double R = std::max(0.0, std::min({radius_, body.size.width / 2, body.size.height / 2}));

    // The arrow's near edge, centred on the anchor but kept away from the corners. In a 200 wide
    // bubble with b at 2, an anchor at 100 gives 90, one at 5 gives 12 and one at 195 gives 176.
    // The far limit is applied last, so it wins in a very narrow bubble.
    double ax = std::max(relativeOrigin_.x - kArrowWidth / 2, b + 10);
    if (ax + kArrowWidth + 2 * b > W) ax = W - kArrowWidth - 2 * b;
    double ay = std::max(relativeOrigin_.y - kArrowWidth / 2, b + 10);
    if (ay + kArrowWidth + 2 * b > H) ay = H - kArrowWidth - 2 * b;

    PathPen pen{context};
    context.beginPath();
    // The outline runs clockwise from the top left corner, and the arrow is inserted while its
    // side is being drawn. Hence the bottom and left arrows list their points in the opposite
    // order from the top and right ones.
    pen.moveTo(left + R, top);
    if (arrow == PopoverArrowDirectionUp) {
        pen.lineTo(ax, top);
        pen.lineTo(ax + kArrowWidth / 2, top - kArrowDepth);
        pen.lineTo(ax + kArrowWidth, top);
    }
    pen.arcTo(right, top, right, top + R, R);
    if (arrow == PopoverArrowDirectionRight) {
        pen.lineTo(right, ay);
        // The body's right edge is at W - 20 - b, so adding b puts the tip exactly on the bubble's
        // edge; the left arrow mirrors this and reaches 0.
        pen.lineTo(right + kArrowDepth + b, ay + kArrowWidth / 2);
        pen.lineTo(right, ay + kArrowWidth);
    }
    pen.arcTo(right, bottom, right - R, bottom, R);
    if (arrow == PopoverArrowDirectionDown) {
        pen.lineTo(ax + kArrowWidth, bottom);
        pen.lineTo(ax + kArrowWidth / 2, bottom + kArrowDepth);
        pen.lineTo(ax, bottom);
    }
    pen.arcTo(left, bottom, left, bottom - R, R);
    if (arrow == PopoverArrowDirectionLeft) {
        pen.lineTo(left, ay + kArrowWidth);
        pen.lineTo(left - kArrowDepth - b, ay + kArrowWidth / 2);
        pen.lineTo(left, ay);
    }
    pen.arcTo(left, top, left + R, top, R);
    context.closePath();
}

void PopoverView::drawRect(CGRect rect) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const double W = bounds().size.width, H = bounds().size.height;
    // The clip set below limits all later drawing, so the state is saved here and restored at the
    // end.
    context->saveGState();
    addContentPath(*context, 2, arrowDirection_);
    context->clip();

    // Under an Up arrow the first 20 points belong to the arrow, so the bar's colour needs 40 to
    // cover the arrow and the top of the body.
    const double strip = (arrowDirection_ == PopoverArrowDirectionUp || arrowDirection_ == PopoverArrowDirectionNone) ? 40 : 20;
    const UIColor bar = toolbarColor();
    context->setFillColor(bar.cgColor());
    context->fillRect(CGRectMake(0, 0, W, strip));
    context->setFillColor(bodyColorForTint(tint_).value_or(bar).cgColor());

    if (border_) {
        context->fillRect(CGRectMake(0, strip, W, H - strip));
        context->setLineWidth(1);
        context->setLineCap(CGLineCap::Round);
        // Clipping and stroking each use up the current path, so the outline is built anew before
        // each stroke.
        addContentPath(*context, 2, arrowDirection_);
        context->setStrokeColor(UIColor::colorWithWhite(0.7, 1).cgColor());
        context->strokePath();
        addContentPath(*context, 1, arrowDirection_);
        context->setStrokeColor(UIColor::colorWithWhite(0.4, 1).cgColor());
        context->strokePath();
    }
    if (draw3dBorder_ && contentView_) {
        context->setLineWidth(1);
        context->setStrokeColor(UIColor::colorWithWhite(0.7, 1).cgColor());
        context->strokeRect(contentView_->frame());
        context->setStrokeColor(UIColor::colorWithWhite(0.4, 1).cgColor());
        context->strokeRect(CGRectInset(contentView_->frame(), -1, -1));
    }
    context->restoreGState();
}

void PopoverView::layoutSubviews() {
    UIView::layoutSubviews();
    setupViews();
}

// Lays the pieces out at once rather than at the next layout pass. The redraw is needed because
// outline and arrow are computed from the size.
void PopoverView::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    setupViews();
    setNeedsDisplay();
}

// The layout and the outline both read bounds(), so a size set this way needs the same two steps
// as setFrame.
void PopoverView::setBounds(CGRect bounds) {
    UIView::setBounds(bounds);
    setupViews();
    setNeedsDisplay();
}
