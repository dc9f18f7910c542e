/*
 * Keeps an ordered stack of child controllers, the last one being the one shown, and turns changes
 * to it into new bar contents and a move between two views. Push, pop and replacement edit stack_
 * first, then call refreshBars(), then transition() if the top has changed, since the bars and the
 * end of a slide both look at the new top. Layout runs separately: the hidden flags and the safe
 * area feed contentFrame(), and the container view's layout pass applies it through
 * layoutContent(). While the view isn't loaded, only the stack, flags and bar contents change;
 * loadView() then picks up the current top.
 */
#include "platform/ui/UINavigationController.h"

#include <algorithm>

#include "platform/foundation/NSException.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewAnimation.h"
#include "platform/ui/UIWindow.h"

namespace {

constexpr double kSlideDuration = 0.35;

// The navigation controller's own view: it lays out the bars and the top view.
class NavigationContainerView : public UIView {
public:
    NavigationContainerView(CGRect frame, UINavigationController* owner) : UIView(frame), owner_(owner) {}
    std::string className() const override { return "UILayoutContainerView"; }
    void layoutSubviews() override {
        // Sends the container's layout pass back to the controller, which knows the stack and the
        // hidden flags; the view itself holds no layout rules.
        if (owner_) owner_->layoutContent();
    }
    void forget() { owner_ = nullptr; }

private:
    // A plain back pointer, not an owning one: the controller holds this view, so a shared pointer
    // here would make a cycle.
    UINavigationController* owner_;
};

}  // namespace

UINavigationController::UINavigationController(UIViewControllerPtr root) {
    // The bars exist before the view does, so callers can configure them early. The 320 by 44
    // frames are only starting values; layoutContent() replaces them with the container's width
    // and the safe area.
    navigationBar_ = std::make_shared<UINavigationBar>(CGRectMake(0, 0, 320, 44));
    toolbar_ = std::make_shared<UIToolbar>(CGRectMake(0, 0, 320, 44));
    // Matches the initial value of toolbarHidden_, which layoutContent() copies to the toolbar
    // later.
    toolbar_->setHidden(true);
    navigationBar_->setBackAction([this] { goBack(); });
    if (root) {
        stack_.push_back(root);
        addChildViewController(root);
    }
}

// Builds the container around bars that already exist. The top controller's view goes in at index
// 0, behind both bars. refreshBars() comes last because the constructor puts the root on the stack
// without filling the bars.
void UINavigationController::loadView() {
    auto container = std::make_shared<NavigationContainerView>(UIScreen::mainScreen().bounds(), this);
    container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    container->setBackgroundColor(UIColor::whiteColor());
    container->setClipsToBounds(true);
    setView(container);
    container->addSubview(toolbar_);
    container->addSubview(navigationBar_);
    if (auto top = topViewController()) container->insertSubview(top->viewPtr(), 0);
    refreshBars();
}

UINavigationBar* UINavigationController::navigationBar() { return navigationBar_.get(); }
UIToolbar* UINavigationController::toolbar() { return toolbar_.get(); }

UIViewControllerPtr UINavigationController::visibleViewController() const {
    if (presentedViewController()) return presentedViewController();
    return topViewController();
}

// The loaded check comes first, so a controller without a view counts as off screen. transition()
// uses the answer to decide on both animation and appearance calls.
bool UINavigationController::onScreen() const { return isViewLoaded() && isVisible(); }

// Works from the flags, not from the bars' frames, so a changed flag counts at once, before the
// next layout pass. In a 320 by 480 container without insets, a shown navigation bar and hidden
// toolbar give (0, 44, 320, 436); showing the toolbar too cuts the height to 392. With the
// navigation bar hidden, the content starts at 0, above the top inset. Sizes are held at zero or
// more for very small containers.
CGRect UINavigationController::contentFrame() const {
    if (!isViewLoaded()) return UIScreen::mainScreen().bounds();
    UIView* v = const_cast<UINavigationController*>(this)->view();
    CGRect b = v->bounds();
    UIEdgeInsets safe = v->safeAreaInsets();
    double top = navigationBarHidden_ ? 0 : safe.top + 44;
    double bottom = toolbarHidden_ ? b.size.height : b.size.height - 44 - safe.bottom;
    // Beside a notch the content stays in the safe area; the bars go on to the edges.
    return CGRectMake(safe.left, top, std::max(0.0, b.size.width - safe.left - safe.right), std::max(0.0, bottom - top));
}

void UINavigationController::layoutContent() {
    // Asking for view() would load it, so an early call leaves before that.
    if (!isViewLoaded()) return;
    UIView* v = view();
    CGRect b = v->bounds();
    UIEdgeInsets safe = v->safeAreaInsets();
    navigationBar_->setFrame(CGRectMake(0, safe.top, b.size.width, 44));
    navigationBar_->setHidden(navigationBarHidden_);
    toolbar_->setFrame(CGRectMake(0, b.size.height - 44 - safe.bottom, b.size.width, 44));
    toolbar_->setExtraBottom(safe.bottom);
    toolbar_->setHidden(toolbarHidden_);
    if (auto top = topViewController()) {
        // A top view that isn't in this container yet is left alone; transition() gives it a frame
        // and inserts it.
        if (top->isViewLoaded() && top->view()->superview() == v) {
            // The screen's background fills the strips beside the safe area.
            std::optional<UIColor> background = top->view()->backgroundColor();
            // A missing or fully transparent colour would leave the strips without a fill, so
            // white stands in.
            if (!background || background->alpha() <= 0) background = UIColor::whiteColor();
            if (v->backgroundColor() != background) v->setBackgroundColor(background);
            // Layout may run inside an animation block; without this wrapper the resize would be
            // animated along with it.
            UIView::performWithoutAnimation([&] { top->view()->setFrame(contentFrame()); });
            // Told once the view has the size it lays itself out for.
            top->viewWillLayoutSubviews();
            top->viewDidLayoutSubviews();
        }
    }
}

// Rebuilds the bar items from the whole stack, bottom to top, so the bar can tell the current item
// from those behind it. The pointers alias the controllers' ownership: as long as the bar holds an
// item, the controller it belongs to stays alive. An empty stack clears both bars. The layout
// request is made only for a loaded view, since view() would load it.
void UINavigationController::refreshBars() {
    std::vector<std::shared_ptr<UINavigationItem>> items;
    for (const auto& c : stack_) {
        c->navigationItem();
        // Shares the controller's own item.
        items.push_back(std::shared_ptr<UINavigationItem>(c, c->navigationItem()));
    }
    navigationBar_->setItems(std::move(items));
    if (auto top = topViewController()) toolbar_->setItems(top->toolbarItems());
    else toolbar_->setItems({});
    if (isViewLoaded()) view()->setNeedsLayout();
}

void UINavigationController::toolbarItemsChanged(bool) { refreshBars(); }

void UINavigationController::pushViewController(const UIViewControllerPtr& controller, bool animated) {
    // The three checks run before anything is changed, so a refused push leaves stack, children
    // and bars as they were.
    if (!controller) NSException::raise(NSInvalidArgumentException, "Application tried to push a nil view controller");
    if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end())
        NSException::raise(NSInvalidArgumentException, "Pushing the same view controller instance more than once is not supported");
    if (dynamic_cast<UINavigationController*>(controller.get()))
        NSException::raise(NSInvalidArgumentException, "Pushing a navigation controller is not supported");
    // Taken before the push, because afterwards topViewController() is the new controller. It is
    // null for the first push onto an empty stack.
    UIViewControllerPtr from = topViewController();
    stack_.push_back(controller);
    addChildViewController(controller);
    refreshBars();
    transition(from, controller, animated, true);
}

UIViewControllerPtr UINavigationController::popViewControllerAnimated(bool animated) {
    // Covers the empty stack as well as a lone root; neither has anything to go back to.
    if (stack_.size() < 2) return nullptr;
    // This local copy keeps the controller alive once the stack lets go of it, through the
    // transition and up to the return.
    UIViewControllerPtr from = stack_.back();
    stack_.pop_back();
    refreshBars();
    transition(from, stack_.back(), animated, false);
    from->removeFromParentViewController();
    return from;
}

// With a stack of A, B, C, D, popping to B returns C, D in stack order and runs one transition,
// straight from D to B; C is never shown. Popping to the controller already on top returns an
// empty list and changes nothing.
std::vector<UIViewControllerPtr> UINavigationController::popToViewController(const UIViewController* controller, bool animated) {
    auto it = std::find_if(stack_.begin(), stack_.end(), [controller](const UIViewControllerPtr& c) { return c.get() == controller; });
    if (it == stack_.end()) NSException::raise(NSInvalidArgumentException, "Tried to pop to a view controller that doesn't exist.");
    // Copied out before the erase, which would otherwise drop the stack's references to these
    // controllers.
    std::vector<UIViewControllerPtr> popped(it + 1, stack_.end());
    if (popped.empty()) return popped;
    UIViewControllerPtr from = stack_.back();
    stack_.erase(it + 1, stack_.end());
    refreshBars();
    transition(from, stack_.back(), animated, false);
    for (const auto& c : popped) c->removeFromParentViewController();
    return popped;
}

std::vector<UIViewControllerPtr> UINavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front().get(), animated);
}

// Replaces the whole stack. Null entries are dropped and a repeated controller keeps its first
// place, so A, B, A becomes A, B, with B on top. A new top slides in as a push does, even if it
// was lower in the old stack; an unchanged top gets no transition.
void UINavigationController::setViewControllers(std::vector<UIViewControllerPtr> controllers, bool animated) {
    std::vector<UIViewControllerPtr> unique;
    for (const auto& c : controllers)
        if (c && std::find(unique.begin(), unique.end(), c) == unique.end()) unique.push_back(c);
    UIViewControllerPtr from = topViewController();
    // The old top is spared here even when it's leaving: it stays a child until its transition has
    // been started, and is removed at the end.
    for (const auto& c : stack_)
        if (std::find(unique.begin(), unique.end(), c) == unique.end() && c != from) c->removeFromParentViewController();
    stack_ = std::move(unique);
    for (const auto& c : stack_) addChildViewController(c);
    refreshBars();
    UIViewControllerPtr to = topViewController();
    if (from != to) transition(from, to, animated, true);
    if (from && std::find(stack_.begin(), stack_.end(), from) == stack_.end()) from->removeFromParentViewController();
}

// Swaps the views in a fixed order: delegate notice, loading, start of the appearance calls,
// placement, slide, then clean-up in the completion block. Either controller may be null: from
// when the stack was empty before, to when it has just been emptied. Without a loaded view there's
// nothing to swap, and loadView() inserts the top by itself.
void UINavigationController::transition(const UIViewControllerPtr& from, const UIViewControllerPtr& to, bool animated,
                                        bool forward) {
    if (!isViewLoaded()) return;
    UIView* container = view();
    // Read once and carried into the completion block, so that begun appearance transitions are
    // matched by ended ones even if visibility changes during the slide.
    bool visible = onScreen();
    animated = animated && visible;
    auto delegate = delegate_.lock();
    if (to && delegate) delegate->willShowViewController(*this, *to, animated);
    if (to) {
        to->view();  // loads before anything disappears, as on the platform
        // A view coming back from under another still has the size of the screen it left (the
        // device may have turned since): it takes the present one before it hears that it
        // appears, so that it lays itself out for the screen it will show on. It is placed once
        // more below, when the bars it asks for are known.
        const CGRect now = contentFrame();
        UIView::performWithoutAnimation([&] { to->view()->setFrame(now); });
    }
    if (visible) {
        if (from) from->beginAppearanceTransition(false, animated);
        if (to) to->beginAppearanceTransition(true, animated);
    }
    // Measured again because the appearance calls can hide or show a bar. Hiding the navigation
    // bar there, for instance, moves the top of the frame to 0.
    CGRect frame = contentFrame();
    double width = container->bounds().size.width;
    if (to) {
        UIView* toView = to->view();
        UIView::performWithoutAnimation([&] {
            // The starting place of a slide. At a width of 320, a pushed view starts at x = 320,
            // while a view uncovered by a pop starts about 107 to the left, so it travels a third
            // as far as the one above it.
            toView->setFrame(animated ? CGRectOffset(frame, forward ? width : -width / 3, 0) : frame);
        });
        toView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        if (from && from->isViewLoaded() && from->view()->superview() == container) {
            // A pushed view covers the old one; a view returning in a pop lies beneath the one
            // sliding away.
            if (forward) container->insertSubviewAbove(to->viewPtr(), from->view());
            else container->insertSubviewBelow(to->viewPtr(), from->view());
        } else {
            container->insertSubview(to->viewPtr(), 0);
        }
    }
    // The later call wins, so the navigation bar ends up frontmost with the toolbar just behind
    // it, both above the sliding views.
    container->bringSubviewToFront(toolbar_.get());
    container->bringSubviewToFront(navigationBar_.get());
    std::weak_ptr<UIViewController> weakSelf = self();
    UIView* fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    UIView* toView = to ? to->view() : nullptr;
    UIViewAnimation::perform(
        animated, kSlideDuration,
        [=] {
            if (toView) toView->setFrame(frame);
            // The old view moves only in an animated change: a third of the width to the left on a
            // push, the full width to the right on a pop.
            if (fromView && animated) fromView->setFrame(CGRectOffset(frame, forward ? -width / 3 : width, 0));
        },
        [weakSelf, from, to, visible, animated](bool) {
            // The block owns both child controllers but holds this one weakly, so a running slide
            // doesn't keep a dismissed navigation controller alive. If it's gone, the clean-up and
            // the remaining calls are skipped.
            auto self = std::static_pointer_cast<UINavigationController>(weakSelf.lock());
            if (!self) return;
            // A controller that is on top again by now (quick back and forth) stays.
            if (from && from != self->topViewController() && from->isViewLoaded() &&
                from->view()->superview() == self->view())
                from->view()->removeFromSuperview();
            if (visible) {
                if (from) from->endAppearanceTransition();
                if (to) to->endAppearanceTransition();
            }
            if (to) {
                if (auto delegate = self->delegate_.lock()) delegate->didShowViewController(*self, *to, animated);
            }
        });
}

// Sets only the flag. contentFrame() sees it at once, while the bar and the top view follow in the
// next layout pass.
void UINavigationController::setNavigationBarHidden(bool hidden, bool) {
    navigationBarHidden_ = hidden;
    if (isViewLoaded()) view()->setNeedsLayout();
}

void UINavigationController::setToolbarHidden(bool hidden, bool) {
    toolbarHidden_ = hidden;
    if (isViewLoaded()) view()->setNeedsLayout();
}

void UINavigationController::goBack() {
    if (backStep_) {
        // Runs a copy, since the step may call setBackStep() and so replace the function while it
        // is still running.
        auto step = backStep_;
        step(*this);
        return;
    }
    popViewControllerAnimated(true);
}
