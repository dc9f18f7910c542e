/*
 * Keeps one touch in progress for a window and shares it between the hit view and the gesture
 * recognisers found on the way up from that view. A beginning touch fills touch_, touchView_ and
 * recognizers_; later phases go to the recognisers first, then to the view, until finishTouch
 * clears all three. Once a recogniser takes over, viewCancelled_ keeps the rest of the touch from
 * the view. The same class links a root controller's appearance calls to the window's visibility,
 * stacks later windows inside the application's first one, tells the keyboard about responder
 * changes and draws the tree.
 */
#include "platform/ui/UIWindow.h"

#include <chrono>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/ui/DisplayCycle.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewController.h"

namespace {

// Ended counts as active so that a recogniser that succeeds only as the finger lifts still cancels
// the view's touch before finishTouch would deliver its end.
bool isActive(UIGestureRecognizerState s) {
    return s == UIGestureRecognizerState::Began || s == UIGestureRecognizerState::Changed ||
           s == UIGestureRecognizerState::Ended;
}

}  // namespace

UIWindow::UIWindow() : UIWindow(UIScreen::mainScreen().bounds()) {}

UIWindow::UIWindow(CGRect frame) : UIView(frame) { DisplayCycle::install(); }

UIWindow::~UIWindow() = default;

void UIWindow::setFrame(CGRect frame) {
    // Sizes are compared around the base call, so a mere move leaves the keyboard alone; a window
    // that has not yet needed a keyboard does not create one here.
    const CGSize before = bounds().size;
    UIView::setFrame(frame);
    if (keyboard_ && bounds().size != before) keyboard_->windowResized();
}

UIKeyboard& UIWindow::keyboard() {
    if (!keyboard_) keyboard_ = std::make_unique<UIKeyboard>(*this);
    return *keyboard_;
}

void UIWindow::setRootViewController(UIViewControllerPtr controller) {
    if (root_ == controller) return;
    if (root_) {
        if (visible_) root_->beginAppearanceTransition(false, false);
        // The isViewLoaded check keeps an unused controller from building its view just to have it
        // removed.
        if (root_->isViewLoaded()) root_->view()->removeFromSuperview();
        if (visible_) root_->endAppearanceTransition();
    }
    root_ = std::move(controller);
    if (!root_) return;
    UIView* view = root_->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    if (visible_) root_->beginAppearanceTransition(true, false);
    // Index 0 puts the root view beneath whatever the window already holds, such as other windows
    // laid over it.
    insertSubview(view->self(), 0);
    if (visible_) root_->endAppearanceTransition();
}

void UIWindow::makeKeyAndVisible() {
    // The cast needs the window to be owned by a shared_ptr already; a window on the stack cannot
    // be made key this way.
    auto self = std::static_pointer_cast<UIWindow>(shared_from_this());
    UIApplication::sharedApplication().makeKey(self);
    if (visible_) return;
    visible_ = true;
    setHidden(false);
    layOverFirstWindow();
    // A root set while the window was not visible was inserted without appearance calls, so it
    // gets them here. The early return above keeps a repeated call from sending them twice.
    if (root_) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication().keyWindow() == this; }

void UIWindow::close() {
    visible_ = false;
    // Holds a reference to the end of the method, since the superview and the application may be
    // the last owners of this window.
    auto keep = self();
    if (dynamic_cast<UIWindow*>(superview())) removeFromSuperview();
    UIApplication::sharedApplication().removeWindow(this);
}

void UIWindow::layOverFirstWindow() {
    const auto& windows = UIApplication::sharedApplication().windows();
    if (windows.empty() || windows.front().get() == this || superview()) return;
    UIWindow& first = *windows.front();
    // Above every window already laid there whose level is not above this one's.
    std::size_t index = first.subviews().size();
    // Walks down from the top and stops at the first view that is not a window or whose level is
    // not higher. With subviews of root view, level 0 and level 2000, a window of level 1000
    // starts at 3, passes the 2000 and is inserted at 2.
    while (index > 0) {
        auto below = dynamic_cast<UIWindow*>(first.subviews()[index - 1].get());
        if (!below || below->windowLevel() <= windowLevel_) break;
        --index;
    }
    setFrame(first.bounds());
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    first.insertSubview(self(), index);
}

UIResponder* UIWindow::firstResponder() const {
    return dynamic_cast<UIResponder*>(firstResponder_.lock().get());
}

void UIWindow::setFirstResponder(UIResponder* responder) {
    // Cleared first, so a null responder, or one that no shared_ptr owns, leaves the window with
    // no first responder.
    firstResponder_.reset();
    if (responder) {
        try {
            firstResponder_ = responder->shared_from_this();
        } catch (const std::bad_weak_ptr&) {
        }
    }
    // The keyboard comes up for a responder that takes text and goes down otherwise.
    if (!keyboardHeld_) keyboard().firstResponderChanged(firstResponder());
    noteDisplayChange();
}

UIResponder* UIWindow::nextResponder() const { return nullptr; }

// Touches ------------------------------------------------------------------------------------

bool UIWindow::sendTouch(UITouchPhase phase, CGPoint point, std::optional<double> timestamp) {
    if (phase == UITouchPhase::Began) {
        // A second touch beginning before the first has ended cancels the first, so its view and
        // recognisers are not left waiting for an end.
        if (touch_) finishTouch(true);
        if (UIApplication::sharedApplication().isIgnoringInteractionEvents()) return false;
        // Hit testing reads frames, so pending layout has to be done before it.
        layoutIfNeeded();
        UIEvent probe({});
        UIView* hit = hitTest(point, &probe);
        if (!hit) return false;
        touch_ = std::make_unique<UITouch>();
        // A strong reference: the view goes on receiving the touch until finishTouch even if it
        // leaves the tree meanwhile.
        touchView_ = hit->self();
        touch_->view_ = touchView_;
        touch_->window_ = this;
        touch_->location_ = touch_->previous_ = point;
        double now = ProgramTime::nowInSeconds();
        // Time runs from the end of the last completed touch to this beginning. After a single tap
        // lifted at 10.00 s at (100, 100), a touch at 10.20 s at (103, 104) is 5 points away and
        // counts 2; at 10.40 s it counts 1 again.
        bool repeat = now - lastTapTime_ < 0.35 && std::hypot(point.x - lastTapPoint_.x, point.y - lastTapPoint_.y) < 20;
        touch_->tapCount_ = repeat ? lastTapCount_ + 1 : 1;
        touch_->timestamp_ = timestamp.value_or(now);
        viewCancelled_ = false;
        recognizers_.clear();
        // Recognisers of the hit view and its ancestors. A control keeps its touches from the
        // recognisers above it, but for the pans of the scroll views it lies in where it does not
        // follow drags itself: a form scrolls by a drag that starts on a row's field.
        const UIControl* control = nullptr;
        for (UIView* v = hit; v; v = v->superview()) {
            const auto* scroll = dynamic_cast<const UIScrollView*>(v);
            for (const auto& r : v->gestureRecognizers()) {
                if (!r->isEnabled()) continue;
                if (control && !(scroll && r.get() == scroll->panGestureRecognizer())) continue;
                auto delegate = r->delegate().lock();
                if (delegate && !delegate->shouldReceiveTouch(*r, *touch_)) continue;
                recognizers_.push_back(r);
            }
            // Set only after the view's own recognisers were gathered, so a control's own are not
            // filtered by the test above. The innermost control found stays the one that decides.
            if (!control) control = dynamic_cast<const UIControl*>(v);
            if (control && control->followsDrags()) break;
        }
        std::set<UITouch*> touches{touch_.get()};
        UIEvent event(touches);
        // Goes over a copy, because a callback may change recognizers_, as finishTouch does when
        // it empties it.
        for (const auto& r : std::vector(recognizers_)) r->touchesBegan(touches, &event);
        checkRecognizers();
        deliverToView(UITouchPhase::Began);
        return true;
    }
    if (!touch_) return false;
    touch_->previous_ = touch_->location_;
    touch_->location_ = point;
    touch_->phase_ = phase;
    touch_->timestamp_ = timestamp.value_or(ProgramTime::nowInSeconds());
    std::set<UITouch*> touches{touch_.get()};
    UIEvent event(touches);
    // Recognisers that failed or were cancelled stay in the list until finishTouch resets them,
    // but get no further moves or end.
    auto pending = [](const std::shared_ptr<UIGestureRecognizer>& r) {
        auto s = r->state();
        return s != UIGestureRecognizerState::Failed && s != UIGestureRecognizerState::Cancelled;
    };
    switch (phase) {
    case UITouchPhase::Moved:
    case UITouchPhase::Stationary:
        for (const auto& r : std::vector(recognizers_))
            if (pending(r)) r->touchesMoved(touches, &event);
        // Must come between the recognisers and the view: if one of them has just begun, the view
        // gets a cancellation instead of this move.
        checkRecognizers();
        deliverToView(phase);
        return true;
    case UITouchPhase::Ended:
        for (const auto& r : std::vector(recognizers_))
            if (pending(r)) r->touchesEnded(touches, &event);
        checkRecognizers();
        finishTouch(false);
        return true;
    case UITouchPhase::Cancelled:
        finishTouch(true);
        return true;
    case UITouchPhase::Began: break;
    }
    return true;
}

bool UIWindow::recognizerMayBegin(UIGestureRecognizer& recognizer) {
    if (!touch_) return true;
    bool ours = false;
    for (const auto& r : recognizers_) ours = ours || r.get() == &recognizer;
    // Arbitration covers only recognisers gathered for the current touch; others may begin freely.
    if (!ours) return true;
    for (const auto& other : recognizers_) {
        if (other.get() == &recognizer) continue;
        auto s = other->state();
        bool active = s == UIGestureRecognizerState::Began || s == UIGestureRecognizerState::Changed;
        if (active && !UIGestureRecognizer::canRecognizeSimultaneously(recognizer, *other)) return false;
    }
    // One that must wait for another's failure cannot begin while that other may still win.
    for (const auto& required : recognizer.failureRequirements()) {
        // A required recogniser that is not following this touch does not block. One that is
        // blocks in every state but Failed, so even one still in Possible holds the other back.
        bool tracking = false;
        for (const auto& r : recognizers_) tracking = tracking || r == required;
        if (tracking && required->state() != UIGestureRecognizerState::Failed) return false;
    }
    return true;
}

void UIWindow::recognizerDidBegin(UIGestureRecognizer& recognizer) {
    if (!touch_) return;
    for (const auto& other : std::vector(recognizers_)) {
        // Only recognisers still undecided are failed; one that has already begun alongside this
        // one is left running.
        if (other.get() == &recognizer || other->state() != UIGestureRecognizerState::Possible) continue;
        bool waitsForIt = false;
        for (const auto& required : other->failureRequirements()) waitsForIt = waitsForIt || required.get() == &recognizer;
        // A recogniser waiting for this one's failure can no longer win, so it fails even if the
        // two could run simultaneously.
        if (waitsForIt || !UIGestureRecognizer::canRecognizeSimultaneously(recognizer, *other)) other->fail();
    }
    checkRecognizers();
}

bool UIWindow::sendScroll(CGPoint point, double dx, double dy) {
    if (UIApplication::sharedApplication().isIgnoringInteractionEvents()) return false;
    layoutIfNeeded();
    UIEvent probe({});
    // A scroll view that answers false passes the scroll to the next one outwards, so an outer
    // list can move when an inner one cannot.
    for (UIView* v = hitTest(point, &probe); v; v = v->superview())
        if (auto scroll = dynamic_cast<UIScrollView*>(v))
            if (scroll->scrollByWheel(dx, dy)) return true;
    return false;
}

void UIWindow::checkRecognizers() {
    if (!touch_) return;
    for (const auto& r : recognizers_) {
        if (!isActive(r->state())) continue;
        if (r->cancelsTouchesInView() && !viewCancelled_) {
            // Set before the call, so a nested check cannot cancel the view's touch a second time.
            viewCancelled_ = true;
            std::set<UITouch*> touches{touch_.get()};
            UIEvent event(touches);
            if (touchView_) touchView_->touchesCancelled(touches, &event);
        }
    }
}

void UIWindow::deliverToView(UITouchPhase phase) {
    if (viewCancelled_ || !touchView_ || !touch_) return;
    std::set<UITouch*> touches{touch_.get()};
    UIEvent event(touches);
    switch (phase) {
    case UITouchPhase::Began: touchView_->touchesBegan(touches, &event); break;
    case UITouchPhase::Moved:
    case UITouchPhase::Stationary: touchView_->touchesMoved(touches, &event); break;
    case UITouchPhase::Ended: touchView_->touchesEnded(touches, &event); break;
    case UITouchPhase::Cancelled: touchView_->touchesCancelled(touches, &event); break;
    }
}

// For a normal end the recognisers have already had touchesEnded from sendTouch, so only the view
// is told here. A cancellation tells both, though deliverToView stays silent if a recogniser took
// the touch earlier.
void UIWindow::finishTouch(bool cancelled) {
    if (!touch_) return;
    std::set<UITouch*> touches{touch_.get()};
    UIEvent event(touches);
    if (cancelled) {
        touch_->phase_ = UITouchPhase::Cancelled;
        for (const auto& r : std::vector(recognizers_)) r->touchesCancelled(touches, &event);
        deliverToView(UITouchPhase::Cancelled);
    } else {
        touch_->phase_ = UITouchPhase::Ended;
        deliverToView(UITouchPhase::Ended);
        // Only a completed touch is remembered for tap counting; a cancelled one leaves the
        // earlier time, point and count as they were.
        lastTapTime_ = ProgramTime::nowInSeconds();
        lastTapPoint_ = touch_->location_;
        lastTapCount_ = touch_->tapCount_;
    }
    for (const auto& r : recognizers_) r->reset();
    recognizers_.clear();
    touch_.reset();
    touchView_.reset();
}

bool UIWindow::typeText(const std::string& text) {
    UIResponder* responder = firstResponder();
    if (!responder || !responder->acceptsText()) return false;
    responder->insertText(text);
    return true;
}

bool UIWindow::typeBackspace() {
    UIResponder* responder = firstResponder();
    if (!responder || !responder->acceptsText()) return false;
    responder->deleteBackward();
    return true;
}

// Drawing ------------------------------------------------------------------------------------

void UIWindow::render(CGContext& context) {
    // The black fill is done before the translation, so it covers the window's area whatever the
    // bounds origin. The shift then maps that origin to the corner: with an origin of (0, 50),
    // content at y 50 is drawn at y 0.
    layoutIfNeeded();
    context.saveGState();
    context.setFillColor({0, 0, 0, 1});
    context.fillRect(CGRectMake(0, 0, bounds().size.width, bounds().size.height));
    context.translate(-bounds().origin.x, -bounds().origin.y);
    renderInContext(context);
    context.restoreGState();
}

Bitmap UIWindow::renderBitmap() {
    double scale = UIScreen::mainScreen().scale();
    // Rounded up so that a fractional size loses no edge: 100.3 points at scale 2 gives 201
    // pixels. The context is scaled as well, so render works in points.
    Bitmap bitmap(int(std::ceil(bounds().size.width * scale)), int(std::ceil(bounds().size.height * scale)));
    CGContext context(bitmap);
    context.scale(scale, scale);
    render(context);
    return bitmap;
}

bool UIWindow::renderPNG(const std::string& path, std::string* error) { return renderBitmap().writePNG(path, error); }
