/*
 * Keeps a tree of rectangles and turns it into layout, drawing and touch targets. A parent owns
 * its subviews in back-to-front order, while a child points back at its superview without owning
 * it. Setters store the final value at once, and those that can animate first call
 * UIViewAnimation::willChange; drawing reads the presentation values instead of the stored ones.
 * Changes raise one shared generation counter or mark layout as needed, and layoutIfNeeded later
 * works from parent to child. Coordinate conversion goes through the root of the tree, so both
 * views must hang under the same root.
 */
#include "platform/ui/UIView.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/DisplayCycle.h"
#include "platform/ui/UIAppearance.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIViewAnimation.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#ifndef STELVANE_MAIN_THREAD_CHECKS
// Without a definition from the build the checks compile out, and checkMainThread does nothing.
#define STELVANE_MAIN_THREAD_CHECKS 0
#endif

namespace {

// One counter serves all views. It is atomic because noteDisplayChange has no thread check of its
// own, and it starts at 1, so a reader that last saw 0 finds a change.
std::atomic<std::uint64_t> generation{1};

}  // namespace

// Mutators call this before they touch any field, so a call from the wrong thread ends the process
// with the tree still unchanged.
void UIView::checkMainThread(const char* call) {
#if STELVANE_MAIN_THREAD_CHECKS
    if (DispatchQueue::isMainThread()) return;
    // Straight to the stream, not logLine: the process ends next, and a capture would keep its last words.
    std::fprintf(stderr, "%s called off the main thread (on %s): views live on the main thread\n", call,
                 DispatchQueue::currentLabel().empty() ? "a thread of its own" : DispatchQueue::currentLabel().c_str());
    // abort does not promise to flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
#else
    (void)call;
#endif
}

bool UIView::checksMainThread() { return STELVANE_MAIN_THREAD_CHECKS; }

std::uint64_t UIView::displayGeneration() { return generation.load(); }
void UIView::noteDisplayChange() { generation.fetch_add(1); }

// The frame itself is not stored, only its size and middle. A frame of (10, 20, 100, 50) becomes
// bounds (0, 0, 100, 50) and center (60, 45).
UIView::UIView(CGRect frame) {
    frame = CGRectStandardize(frame);
    bounds_ = {{0, 0}, frame.size};
    center_ = {CGRectGetMidX(frame), CGRectGetMidY(frame)};
}

// Subviews, the layer and the recognisers are shared and may outlive this view, so their plain
// back pointers are cleared here; otherwise they would point at freed memory.
UIView::~UIView() {
    for (auto& sub : subviews_) sub->superview_ = nullptr;
    if (layer_) layer_->view_ = nullptr;
    for (auto& recognizer : gestureRecognizers_) recognizer->view_ = nullptr;
}

std::string UIView::description() const {
    CGRect f = frame();
    // snprintf cuts the text to fit, so a very long class name loses the end of the description
    // but does not overrun the buffer.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "<%s: %p; frame = (%g %g; %g %g)%s>", className().c_str(), static_cast<const void*>(this),
                  f.origin.x, f.origin.y, f.size.width, f.size.height, hidden_ ? "; hidden = YES" : "");
    return buffer;
}

// Geometry -----------------------------------------------------------------------------------

CGAffineTransform UIView::transformToSuperview() const {
    // Moves the middle of the bounds to the origin, applies the transform there, then moves it to
    // center_, so rotation and scale turn about the middle. With bounds (0, 0, 100, 50), center
    // (60, 45) and no transform, the point (0, 0) goes to (-50, -25) and then to (10, 20).
    CGAffineTransform t = CGAffineTransformMakeTranslation(-bounds_.origin.x - bounds_.size.width / 2,
                                                           -bounds_.origin.y - bounds_.size.height / 2);
    t = CGAffineTransformConcat(t, transform_);
    return CGAffineTransformConcat(t, CGAffineTransformMakeTranslation(center_.x, center_.y));
}

// Derived on each call. With a transform the result is the upright box around the transformed
// bounds, so a rotated view reports a frame larger than its bounds.
CGRect UIView::frame() const {
    if (CGAffineTransformIsIdentity(transform_))
        return {{center_.x - bounds_.size.width / 2, center_.y - bounds_.size.height / 2}, bounds_.size};
    return CGRectApplyAffineTransform(bounds_, transformToSuperview());
}

void UIView::setFrame(CGRect frame) {
    checkMainThread("UIView::setFrame");
    frame = CGRectStandardize(frame);
    // Must come before the fields are written, while the view still holds its old values.
    UIViewAnimation::willChange(this);
    CGSize oldSize = bounds_.size;
    center_ = {CGRectGetMidX(frame), CGRectGetMidY(frame)};
    bounds_.size = frame.size;
    // A plain move skips autoresizing and layout. The bounds origin is left alone, so scrolled
    // content keeps its offset.
    if (oldSize != frame.size) resizeSubviews(oldSize);
    noteDisplayChange();
}

// center_ stays put, so a new size grows or shrinks the view about its middle. A change of origin
// alone shifts the subviews as drawn, without a layout pass.
void UIView::setBounds(CGRect bounds) {
    checkMainThread("UIView::setBounds");
    bounds = CGRectStandardize(bounds);
    UIViewAnimation::willChange(this);
    CGSize oldSize = bounds_.size;
    bounds_ = bounds;
    if (oldSize != bounds.size) resizeSubviews(oldSize);
    noteDisplayChange();
}

void UIView::setCenter(CGPoint center) {
    checkMainThread("UIView::setCenter");
    UIViewAnimation::willChange(this);
    center_ = center;
    noteDisplayChange();
}

void UIView::setTransform(const CGAffineTransform& transform) {
    checkMainThread("UIView::setTransform");
    UIViewAnimation::willChange(this);
    transform_ = transform;
    noteDisplayChange();
}

// Call it after bounds_ has its new size, because the subviews and the layer are fitted to that.
// The list is copied since setFrame is virtual and an override may change the tree. A layer not
// made yet needs nothing here: layer() gives it the current size.
void UIView::resizeSubviews(CGSize oldSize) {
    if (autoresizesSubviews_)
        for (const auto& sub : std::vector<UIViewPtr>(subviews_)) sub->applyAutoresizing(oldSize, bounds_.size);
    setNeedsLayout();
    if (layer_) layer_->frame_ = {{0, 0}, bounds_.size};
}

// Flexible parts of an axis share the change in proportion to their present lengths (evenly
// when they are all zero); fixed parts keep their lengths.
void UIView::applyAutoresizing(CGSize oldSize, CGSize newSize) {
    if (autoresizingMask_ == UIViewAutoresizingNone) return;
    CGRect f = frame();
    auto axis = [](double start, double length, double oldTotal, double newTotal, bool flexStart, bool flexLength,
                   bool flexEnd, double* outStart, double* outLength) {
        double delta = newTotal - oldTotal;
        // The three parts add up to the old total; the end part is negative when the view sticks
        // out past its superview.
        double end = oldTotal - start - length;
        double parts[3] = {start, length, end};
        bool flexible[3] = {flexStart, flexLength, flexEnd};
        double sum = 0;
        int count = 0;
        for (int i = 0; i < 3; ++i)
            if (flexible[i]) {
                // A negative margin counts as zero, so it takes no share while another flexible
                // part has length.
                sum += std::max(parts[i], 0.0);
                ++count;
            }
        if (count == 0 || delta == 0) {
            *outStart = start;
            *outLength = length;
            return;
        }
        for (int i = 0; i < 3; ++i) {
            if (!flexible[i]) continue;
            // Take start 20, length 60 and end 20 in a total of 100 that grows to 180, with length
            // and end flexible. The sum is 80 and delta is 80, so length gains 60 and end gains
            // 20, giving 20, 120 and 40.
            parts[i] += sum > 0 ? delta * std::max(parts[i], 0.0) / sum : delta / count;
        }
        *outStart = parts[0];
        *outLength = std::max(parts[1], 0.0);
    };
    double x, w, y, h;
    axis(f.origin.x, f.size.width, oldSize.width, newSize.width, autoresizingMask_ & UIViewAutoresizingFlexibleLeftMargin,
         autoresizingMask_ & UIViewAutoresizingFlexibleWidth, autoresizingMask_ & UIViewAutoresizingFlexibleRightMargin, &x, &w);
    axis(f.origin.y, f.size.height, oldSize.height, newSize.height, autoresizingMask_ & UIViewAutoresizingFlexibleTopMargin,
         autoresizingMask_ & UIViewAutoresizingFlexibleHeight, autoresizingMask_ & UIViewAutoresizingFlexibleBottomMargin, &y, &h);
    // Going through setFrame makes a changed size resize this view's own subviews in turn, which
    // carries the change down the tree.
    setFrame(CGRectMake(x, y, w, h));
}

// Tree ---------------------------------------------------------------------------------------

std::vector<UIViewPtr>::iterator UIView::find(const UIView* view) {
    return std::find_if(subviews_.begin(), subviews_.end(), [view](const UIViewPtr& v) { return v.get() == view; });
}

// The index one past the last puts the view in front; a view that is already a child is moved to
// the front.
void UIView::addSubview(const UIViewPtr& view) { insertSubview(view, subviews_.size()); }

void UIView::insertSubview(const UIViewPtr& view, std::size_t index) {
    checkMainThread("UIView::insertSubview");
    // Inserting an ancestor would close a loop in the tree, and the walks up through superview_
    // would not end.
    if (!view || view.get() == this || isDescendantOfView(view.get())) return;
    UIViewPtr keep = view;
    UIWindow* oldWindow = view->window();
    // A child of this view is only reordered: no hooks run and no layout is asked for.
    if (view->superview_ == this) {
        auto it = find(view.get());
        std::size_t old = std::size_t(it - subviews_.begin());
        subviews_.erase(it);
        // Erasing shifted the later entries down by one. Moving A to index 2 in [A, B, C] leaves
        // [B, C], the index becomes 1, and the result is [B, A, C], with A still just below C.
        if (index > old) --index;
        subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
        noteDisplayChange();
        return;
    }
    // Read before the move, because an unset tint is looked up through the superviews and changes
    // with the parent.
    const UIColor oldTint = view->tintColor();
    view->willMoveToSuperview(this);
    // The view leaves its old parent's list before it enters this one, so one parent at a time
    // owns it. It hears of a single move, not a removal followed by an insertion.
    if (view->superview_) {
        UIView* old = view->superview_;
        old->willRemoveSubview(view.get());
        old->subviews_.erase(old->find(view.get()));
        old->setNeedsLayout();
    }
    view->superview_ = this;
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    UIWindow* newWindow = window();
    // Moving within the same window sends no window hooks and leaves the first responder in place.
    if (oldWindow != newWindow) view->moveToWindow(oldWindow, newWindow);
    view->didMoveToSuperview();
    view->noteInheritedTint(oldTint);
    didAddSubview(view.get());
    setNeedsLayout();
    noteDisplayChange();
}

// If the sibling is not a child of this view, the view goes to the very back.
void UIView::insertSubviewBelow(const UIViewPtr& view, const UIView* sibling) {
    auto it = find(sibling);
    insertSubview(view, it == subviews_.end() ? 0 : std::size_t(it - subviews_.begin()));
}

// If the sibling is not a child of this view, the view goes to the very front.
void UIView::insertSubviewAbove(const UIViewPtr& view, const UIView* sibling) {
    auto it = find(sibling);
    insertSubview(view, it == subviews_.end() ? subviews_.size() : std::size_t(it - subviews_.begin()) + 1);
}

void UIView::removeFromSuperview() {
    checkMainThread("UIView::removeFromSuperview");
    UIView* parent = superview_;
    if (!parent) return;
    // The parent's list may hold the last reference, and erasing it would destroy the view in the
    // middle of this method. The view must be owned by a shared_ptr for self() to work.
    UIViewPtr keep = self();
    UIWindow* oldWindow = window();
    const UIColor oldTint = tintColor();
    willMoveToSuperview(nullptr);
    parent->willRemoveSubview(this);
    parent->subviews_.erase(parent->find(this));
    superview_ = nullptr;
    // Runs after the view is detached, so window() called from the subtree already answers null;
    // that is why the old window was read earlier.
    if (oldWindow) moveToWindow(oldWindow, nullptr);
    didMoveToSuperview();
    noteInheritedTint(oldTint);
    parent->setNeedsLayout();
    noteDisplayChange();
}

// Carries a window change through a subtree. willMoveToWindow reaches a parent before its
// children, and didMoveToWindow reaches it after them, so a parent hears the second once its
// subviews have settled.
void UIView::moveToWindow(UIWindow* oldWindow, UIWindow* newWindow) {
    willMoveToWindow(newWindow);
    if (oldWindow && !newWindow) {
        // A first responder leaving the window stops being one.
        if (oldWindow->firstResponder() && (oldWindow->firstResponder() == this ||
                                            (dynamic_cast<UIView*>(oldWindow->firstResponder()) &&
                                             static_cast<UIView*>(oldWindow->firstResponder())->isDescendantOfView(this))))
            oldWindow->setFirstResponder(nullptr);
    }
    if (newWindow && !appearanceApplied_) {
        // Set before the defaults are applied, so a move set off from inside apply would not apply
        // them again. Later moves to other windows skip this too.
        appearanceApplied_ = true;
        UIAppearance::apply(*this);
    }
    // A copy, because the hooks may add or remove subviews during the walk.
    for (const auto& sub : std::vector<UIViewPtr>(subviews_)) sub->moveToWindow(oldWindow, newWindow);
    didMoveToWindow();
}

void UIView::bringSubviewToFront(const UIView* view) {
    checkMainThread("UIView::bringSubviewToFront");
    auto it = find(view);
    if (it == subviews_.end()) return;
    // Holds the view between the erase and the insert, when the list no longer owns it. Only the
    // drawing order changes, so no layout is requested.
    UIViewPtr keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
    noteDisplayChange();
}

void UIView::sendSubviewToBack(const UIView* view) {
    checkMainThread("UIView::sendSubviewToBack");
    auto it = find(view);
    if (it == subviews_.end()) return;
    UIViewPtr keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
    noteDisplayChange();
}

// A view counts as its own descendant.
bool UIView::isDescendantOfView(const UIView* view) const {
    for (const UIView* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

UIWindow* UIView::window() const {
    const UIView* top = this;
    while (top->superview_) top = top->superview_;
    // The root of a detached tree is an ordinary view, and the cast then gives null. A window that
    // is itself the root answers itself.
    return dynamic_cast<UIWindow*>(const_cast<UIView*>(top));
}

UIView* UIView::viewWithTag(std::int64_t tag) {
    UIView* found = nullptr;
    visitViews(this, [&](UIView* v) {
        if (v->tag_ != tag) return true;
        found = v;
        return false;
    });
    return found;
}

bool visitViews(UIView* root, const std::function<bool(UIView*)>& visitor) {
    if (!root) return true;
    if (!visitor(root)) return false;
    // Each level works on a copy of its children, so the visitor may change the tree. A child
    // removed meanwhile is still visited and stays alive until then; one added to a list already
    // copied is not.
    for (const auto& sub : std::vector<UIViewPtr>(root->subviews()))
        if (!visitViews(sub.get(), visitor)) return false;
    return true;
}

// Appearance ---------------------------------------------------------------------------------

void UIView::setHidden(bool hidden) {
    checkMainThread("UIView::setHidden");
    // No animation is told of this change, and drawing reads hidden_ directly, so hiding takes
    // effect at once even inside an animation block.
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    noteDisplayChange();
}

void UIView::setAlpha(double alpha) {
    checkMainThread("UIView::setAlpha");
    UIViewAnimation::willChange(this);
    // Out-of-range values are pulled in: 1.5 is stored as 1 and -0.2 as 0.
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    noteDisplayChange();
}

void UIView::setBackgroundColor(std::optional<UIColor> color) {
    checkMainThread("UIView::setBackgroundColor");
    UIViewAnimation::willChange(this);
    // Recorded so that the appearance defaults, applied later on entering a window, leave this
    // colour alone.
    noteExplicitlySet("backgroundColor");
    layer()->setBackgroundColor(std::move(color));
}

// The nearest view with a tint of its own wins, starting with this one.
UIColor UIView::tintColor() const {
    for (const UIView* v = this; v; v = v->superview_)
        if (v->tintColor_) return *v->tintColor_;
    return UIColor::colorWithRed(0, 122 / 255.0, 1, 1);
}

// Passing no colour returns the view to its inherited tint. The whole subtree is told, including
// views that have a tint of their own.
void UIView::setTintColor(std::optional<UIColor> color) {
    checkMainThread("UIView::setTintColor");
    noteExplicitlySet("tintColor");
    tintColor_ = std::move(color);
    visitViews(this, [](UIView* v) {
        v->tintColorDidChange();
        return true;
    });
    noteDisplayChange();
}

void UIView::noteInheritedTint(const UIColor& before) {
    // A view that draws in its inherited tint (a system button's title, say) was built before
    // it joined its bar; it must hear that the colour it inherits is now another.
    if (tintColor() == before) return;
    visitViews(this, [](UIView* v) {
        v->tintColorDidChange();
        return true;
    });
}

void UIView::setContentMode(UIViewContentMode mode) {
    contentMode_ = mode;
    setNeedsDisplay();
}

// Does not answer null: a makeLayer that returns nothing is replaced by a plain CALayer. Creation
// waits for the first use because a virtual call from the UIView constructor would not reach a
// subclass's makeLayer.
CALayer* UIView::layer() const {
    if (!layer_) {
        layer_ = makeLayer();
        if (!layer_) layer_ = std::make_shared<CALayer>();
        layer_->view_ = const_cast<UIView*>(this);
        layer_->frame_ = {{0, 0}, bounds_.size};
    }
    return layer_.get();
}

// Layout -------------------------------------------------------------------------------------

void UIView::setNeedsLayout() {
    checkMainThread("UIView::setNeedsLayout");
    needsLayout_ = true;
    DisplayCycle::noteLayoutNeeded();
    noteDisplayChange();
}

void UIView::layoutIfNeeded() {
    checkMainThread("UIView::layoutIfNeeded");
    if (needsLayout_) {
        // Cleared before the call, so a setNeedsLayout made inside layoutSubviews survives for the
        // next pass.
        needsLayout_ = false;
        layoutSubviews();
    }
    // Runs even when this view was clean, since a deeper one may be marked. The copy is taken
    // after layoutSubviews, so subviews added or resized there are laid out in the same pass.
    for (const auto& sub : std::vector<UIViewPtr>(subviews_)) sub->layoutIfNeeded();
}

// The frame's origin stays fixed and the view grows right and down. The base sizeThatFits answers
// the present size, so the size changes only for classes that override it.
void UIView::sizeToFit() {
    CGSize size = sizeThatFits(bounds_.size);
    CGRect f = frame();
    setFrame({f.origin, size});
}

UIEdgeInsets UIView::safeAreaInsets() const {
    UIWindow* w = window();
    if (!w) return UIEdgeInsetsZero;
    UIEdgeInsets windowInsets = UIDevice::currentDevice().safeAreaInsets();
    CGRect inWindow = convertRectToView(bounds_, nullptr);
    CGRect wb = w->bounds();
    UIEdgeInsets out;
    // Each inset is only the part of the window's margin that this view reaches into. With a
    // window inset of 20 at the top, a view starting at y 0 gets 20, one at 12 gets 8, and one at
    // 64 gets 0.
    out.top = std::max(0.0, windowInsets.top - CGRectGetMinY(inWindow));
    out.left = std::max(0.0, windowInsets.left - CGRectGetMinX(inWindow));
    out.bottom = std::max(0.0, CGRectGetMaxY(inWindow) - (wb.size.height - windowInsets.bottom));
    out.right = std::max(0.0, CGRectGetMaxX(inWindow) - (wb.size.width - windowInsets.right));
    return out;
}

// Drawing ------------------------------------------------------------------------------------

void UIView::setNeedsDisplay() {
    checkMainThread("UIView::setNeedsDisplay");
    noteDisplayChange();
}

void UIView::renderInContext(CGContext& context) {
    // Values as they stand at this moment of an animation, which may differ from the stored ones.
    UIViewAnimation::Presentation shown = UIViewAnimation::presentation(this);
    if (hidden_ || shown.alpha <= 0.001 || layer()->isHidden()) return;
    context.saveGState();
    double opacity = shown.alpha * layer()->opacity();
    // The view and its subviews are drawn as one group and then faded together. Fading each alone
    // would let overlapping parts show through one another.
    bool group = opacity < 0.999;
    if (group) context.beginTransparencyLayer(opacity);
    CGRect rect = {{shown.bounds.origin.x, shown.bounds.origin.y}, shown.bounds.size};
    layer()->render(context, rect, shown.backgroundColor, [&](CGContext& c) {
        // Makes this context the current one for drawRect; each push needs its pop, or later
        // drawing would land in the wrong context. The saved state keeps clips and colours set in
        // drawRect from reaching the subviews.
        UIGraphicsPushContext(c);
        c.saveGState();
        drawRect(shown.bounds);
        c.restoreGState();
        UIGraphicsPopContext();
        // List order is drawing order, so the last subview ends up in front.
        for (const auto& sub : std::vector<UIViewPtr>(subviews_)) {
            UIViewAnimation::Presentation subShown = UIViewAnimation::presentation(sub.get());
            c.saveGState();
            // The same steps as transformToSuperview, but with the presentation values, so the
            // subview is drawn where its animation has got to. Keep the two in step.
            CGAffineTransform t = CGAffineTransformMakeTranslation(-subShown.bounds.origin.x - subShown.bounds.size.width / 2,
                                                                   -subShown.bounds.origin.y - subShown.bounds.size.height / 2);
            t = CGAffineTransformConcat(t, subShown.transform);
            t = CGAffineTransformConcat(t, CGAffineTransformMakeTranslation(subShown.center.x, subShown.center.y));
            c.concat(t);
            sub->renderInContext(c);
            c.restoreGState();
        }
    });
    if (group) context.endTransparencyLayer();
    context.restoreGState();
}

// Coordinates --------------------------------------------------------------------------------

CGAffineTransform UIView::transformToWindow() const {
    CGAffineTransform t = CGAffineTransformIdentity;
    // Stops at the root, whose own center and transform are left out: window coordinates begin
    // inside the window. For a detached view the topmost superview takes the window's place.
    for (const UIView* v = this; v->superview_; v = v->superview_) t = CGAffineTransformConcat(t, v->transformToSuperview());
    // The window's own bounds origin.
    const UIView* top = this;
    while (top->superview_) top = top->superview_;
    // With a root bounds origin of (0, 100), a point at y 130 in the root's coordinates lands at y
    // 30.
    return CGAffineTransformConcat(t, CGAffineTransformMakeTranslation(-top->bounds_.origin.x, -top->bounds_.origin.y));
}

CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const {
    CGPoint inWindow = CGPointApplyAffineTransform(point, transformToWindow());
    if (!view) return inWindow;
    return CGPointApplyAffineTransform(inWindow, CGAffineTransformInvert(view->transformToWindow()));
}

// A null view means the point is already in window coordinates, which is how UITouch passes its
// locations.
CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
    CGPoint inWindow = view ? CGPointApplyAffineTransform(point, view->transformToWindow()) : point;
    return CGPointApplyAffineTransform(inWindow, CGAffineTransformInvert(transformToWindow()));
}

CGRect UIView::convertRectToView(CGRect rect, const UIView* view) const {
    CGAffineTransform t = transformToWindow();
    // The two transforms are joined before the rectangle is touched. Converting it twice would
    // take an upright box around an upright box and give too large a result for rotated views.
    if (view) t = CGAffineTransformConcat(t, CGAffineTransformInvert(view->transformToWindow()));
    return CGRectApplyAffineTransform(rect, t);
}

CGRect UIView::convertRectFromView(CGRect rect, const UIView* view) const {
    CGAffineTransform t = view ? view->transformToWindow() : CGAffineTransformIdentity;
    t = CGAffineTransformConcat(t, CGAffineTransformInvert(transformToWindow()));
    return CGRectApplyAffineTransform(rect, t);
}

// Hit testing --------------------------------------------------------------------------------

UIView* UIView::hitTest(CGPoint point, UIEvent* event) {
    // Also shuts out everything below this view, whatever the subviews' own settings are.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
    // Tested before the subviews, so a part of a subview that sticks out of this view gets no
    // touches even when it is drawn.
    if (!pointInside(point, event)) return nullptr;
    // Back to front is the list order, so the reverse walk meets the frontmost view first. It uses
    // the live list, so hitTest and pointInside overrides must not add or remove subviews.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        UIView* sub = it->get();
        // Uses the stored geometry, so during an animation a view is hit at its final place, not
        // where it is drawn.
        CGPoint inSub = CGPointApplyAffineTransform(point, CGAffineTransformInvert(sub->transformToSuperview()));
        if (UIView* hit = sub->hitTest(inSub, event)) return hit;
    }
    return this;
}

// The point is in bounds coordinates, so the bounds origin counts: with an origin of (0, 100), a
// point at y 50 is outside.
bool UIView::pointInside(CGPoint point, UIEvent*) const { return CGRectContainsPoint(bounds_, point); }

// Gestures and responders --------------------------------------------------------------------

void UIView::addGestureRecognizer(const UIGestureRecognizerPtr& recognizer) {
    checkMainThread("UIView::addGestureRecognizer");
    if (!recognizer) return;
    // A recogniser belongs to one view at a time, so it leaves its old view before joining this
    // one. Adding it again to the same view changes nothing.
    if (recognizer->view_ && recognizer->view_ != this) recognizer->view_->removeGestureRecognizer(recognizer.get());
    if (std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer) != gestureRecognizers_.end()) return;
    recognizer->view_ = this;
    gestureRecognizers_.push_back(recognizer);
}

void UIView::removeGestureRecognizer(const UIGestureRecognizer* recognizer) {
    auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                           [recognizer](const UIGestureRecognizerPtr& r) { return r.get() == recognizer; });
    if (it == gestureRecognizers_.end()) return;
    (*it)->view_ = nullptr;
    // The erase may destroy the recogniser, so its back pointer has to be cleared before this.
    gestureRecognizers_.erase(it);
}

// A view with a controller passes events to that controller rather than to its superview; at the
// root without one the chain ends with null.
UIResponder* UIView::nextResponder() const {
    if (controller_) return controller_;
    return superview_;
}

// Animations ---------------------------------------------------------------------------------

void UIView::animateWithDuration(double duration, const std::function<void()>& animations,
                                 std::function<void(bool)> completion) {
    // The empty option value also selects the ease-in-out curve, whose bits are zero.
    animateWithDuration(duration, 0, UIViewAnimationOptionNone, animations, std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, unsigned options, const std::function<void()>& animations,
                                 std::function<void(bool)> completion) {
    // The setters called inside the block report to UIViewAnimation through willChange; setters
    // that skip it, such as setHidden, are not animated.
    UIViewAnimation::run(duration, delay, options, animations, std::move(completion));
}

void UIView::performWithoutAnimation(const std::function<void()>& actions) { UIViewAnimation::withoutAnimation(actions); }
void UIView::setAnimationsEnabled(bool enabled) { UIViewAnimation::setEnabled(enabled); }
bool UIView::areAnimationsEnabled() { return UIViewAnimation::enabled(); }
std::size_t UIView::runningAnimationCount() { return UIViewAnimation::runningCount(); }
