/*
 * Loads a controller's view on demand and moves the controller through its appearance states,
 * alone, with its children or as part of a modal presentation. Presenting and dismissing follow
 * one pattern: begin the appearance transitions, slide the view through
 * UIViewAnimation::perform(), then tidy the window and end the transitions in the completion.
 * Owning links run downward, from parent to child and from presenter to presented, while the links
 * back are raw pointers that have to be cleared when either side goes.
 */
#include "platform/ui/UIViewController.h"

#include <algorithm>

#include "platform/foundation/ErrorLog.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UIViewAnimation.h"
#include "platform/ui/UIWindow.h"

namespace {

// Used for both presenting and dismissing, so the two slides take the same time.
constexpr double kPresentDuration = 0.3;

UIWindow* keyWindow() { return UIApplication::sharedApplication().keyWindow(); }

}  // namespace

UIViewController::UIViewController() = default;

// Children and the presented controller may be held elsewhere and outlive this one, so their raw
// pointers back are cleared. The view is detached only if it still names this controller, as
// another may have taken it since.
UIViewController::~UIViewController() {
    if (view_ && view_->viewController() == this) view_->setController(nullptr);
    for (auto& child : children_) child->parent_ = nullptr;
    if (presented_) presented_->presenting_ = nullptr;
}

// While loadView() runs, loading_ makes a nested call return whatever view_ holds, possibly null,
// instead of loading again. It is cleared before viewDidLoad(), which can therefore use view()
// freely.
UIView* UIViewController::view() {
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        if (!view_) setView(std::make_shared<UIView>(UIScreen::mainScreen().bounds()));
        loading_ = false;
        viewDidLoad();
    }
    return view_.get();
}

UIViewPtr UIViewController::viewPtr() {
    view();
    return view_;
}

// The old view is let go before the new one is attached. Setting null unloads the view, and the
// next view() call loads it again.
void UIViewController::setView(UIViewPtr view) {
    if (view_ && view_->viewController() == this) view_->setController(nullptr);
    view_ = std::move(view);
    if (view_) view_->setController(this);
}

void UIViewController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setBackgroundColor(UIColor::whiteColor());
    setView(view);
}

// The state changes before the hook runs, so a repeated call from inside the hook does nothing. A
// transition may be reversed midway: Appearing goes straight to Disappearing, and viewDidAppear()
// is then not called for it. The animated flag is kept for endAppearanceTransition().
void UIViewController::beginAppearanceTransition(bool appearing, bool animated) {
    appearanceAnimated_ = animated;
    if (appearing) {
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        // Loads the view first, so that viewDidLoad() comes before viewWillAppear().
        view();
        appearance_ = Appearance::Appearing;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
        appearance_ = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    // Walks a copy, because the hooks may add or remove children. A child whose view is not loaded
    // or has no superview is not on show and is passed over.
    for (const auto& child : std::vector(children_))
        if (child->isViewLoaded() && child->view()->superview()) child->beginAppearanceTransition(appearing, animated);
}

// Settles a transition that was begun; in a settled state it returns without asking the children.
// They need no filter here, since a child that began nothing returns in the same way.
void UIViewController::endAppearanceTransition() {
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    for (const auto& child : std::vector(children_)) child->endAppearanceTransition();
}

void UIViewController::setTitle(std::string title) {
    title_ = std::move(title);
    // An item with a title of its own does not follow the controller's. No item is made just to be
    // told.
    if (navigationItem_ && !navigationItem_->hasOwnTitle()) navigationItem_->titleChanged();
}

UINavigationItem* UIViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = std::make_shared<UINavigationItem>();
        navigationItem_->setController(this);
    }
    return navigationItem_.get();
}

void UIViewController::setToolbarItems(std::vector<UIBarButtonItemPtr> items, bool animated) {
    toolbarItems_ = std::move(items);
    // The toolbar shows the top controller's items, so a change further down the stack is stored
    // without telling the navigation controller.
    if (UINavigationController* nav = navigationController())
        if (nav->topViewController().get() == this) nav->toolbarItemsChanged(animated);
}

// The search starts at the parent, so a navigation controller does not find itself.
UINavigationController* UIViewController::navigationController() const {
    for (UIViewController* p = parent_; p; p = p->parent_)
        if (auto nav = dynamic_cast<UINavigationController*>(p)) return nav;
    return nullptr;
}

// The child leaves its old parent first, so it is not listed under two. As on the platform,
// didMoveToParentViewController() with the new parent is left to the caller.
void UIViewController::addChildViewController(const UIViewControllerPtr& child) {
    if (!child || child.get() == this) return;
    if (child->parent_ == this) return;
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    child->parent_ = this;
    children_.push_back(child);
}

void UIViewController::removeFromParentViewController() {
    UIViewController* parent = parent_;
    if (!parent) return;
    // The parent's list may hold the last reference; this one keeps the controller alive until
    // didMoveToParentViewController() has returned.
    auto keep = self();
    std::erase_if(parent->children_, [this](const UIViewControllerPtr& c) { return c.get() == this; });
    parent_ = nullptr;
    didMoveToParentViewController(nullptr);
}

CGRect UIViewController::presentationFrame() const {
    CGRect screen = UIScreen::mainScreen().bounds();
    bool pad = UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad;
    if (pad && modalStyle_ == UIModalPresentationStyle::FormSheet) {
        // On a 768 by 1024 screen the sheet is 540 by 620 at (114, 202). On a screen 600 high it
        // shrinks to 560, leaving 20 above and below.
        CGSize size{540, std::min(620.0, screen.size.height - 40)};
        return CGRectMake((screen.size.width - size.width) / 2, (screen.size.height - size.height) / 2, size.width, size.height);
    }
    return screen;
}

// The early returns leave everything as it was and do not run the completion.
void UIViewController::presentViewController(const UIViewControllerPtr& controller, bool animated,
                                             std::function<void()> completion) {
    if (!controller || controller.get() == this) return;
    if (presented_) {
        // The platform refuses a second presentation from the same controller.
        logLine("Stelvane: " + className() + " is already presenting " + presented_->className());
        return;
    }
    if (controller->presenting_) return;
    UIWindow* window = keyWindow();
    if (!window) window = isViewLoaded() ? view_->window() : nullptr;
    if (!window) return;
    presented_ = controller;
    controller->presenting_ = this;
    // Covering means filling the screen and hiding the presenter. OverFullScreen fills it too but
    // leaves the presenter in place, so the presenter gets no appearance calls.
    bool covers = controller->presentationFrame() == UIScreen::mainScreen().bounds() &&
                  controller->modalStyle_ != UIModalPresentationStyle::OverFullScreen;
    UIView* view = controller->view();
    CGRect target = controller->presentationFrame();
    if (!covers) {
        // Added before the modal view, so it lies beneath it. Its presence also tells
        // dismissViewControllerAnimated() that the presenter was not covered.
        dimmingView_ = std::make_shared<UIView>(window->bounds());
        dimmingView_->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
        dimmingView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        window->addSubview(dimmingView_);
    }
    view->setFrame(target);
    // A covering view grows with the window; a sheet keeps its size and lets its margins give,
    // which keeps it centred.
    if (covers) view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    else view->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                                   UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    if (covers) beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    window->addSubview(controller->viewPtr());
    if (animated) {
        // Moves the view one window height down without recording it, so that the slide starts
        // there. In a window 568 high a full-screen centre at y 284 starts at 852 and returns to
        // 284.
        UIView::performWithoutAnimation([&] { view->setCenter({view->center().x, view->center().y + window->bounds().size.height}); });
    }
    // The completion holds the presenter and the controller by shared pointer, so neither can go
    // while the slide runs.
    auto presenter = self();
    UIViewAnimation::perform(animated, kPresentDuration, [view, target] { view->setFrame(target); },
                                [presenter, controller, covers, completion](bool) {
                                    // What lies under a full-screen controller leaves the window
                                    // until it is dismissed, as on the platform.
                                    if (covers && controller->presenting_ == presenter.get() && presenter->isViewLoaded()) {
                                        // Climbs to the view lying directly in the window, so a
                                        // presenter inside a container takes the whole container
                                        // off. If the climb ends outside a window nothing is
                                        // removed. A dismissal during the slide has already
                                        // cleared presenting_, and then this step is skipped.
                                        UIView* under = presenter->view_.get();
                                        while (under->superview() && !dynamic_cast<UIWindow*>(under->superview()))
                                            under = under->superview();
                                        if (UIView* window = under->superview()) {
                                            const auto& list = window->subviews();
                                            for (std::size_t i = 0; i < list.size(); ++i)
                                                if (list[i].get() == under) presenter->coveredIndex_ = i;
                                            // Taken before the removal, since the window may hold
                                            // the only other reference to the view.
                                            presenter->coveredView_ = under->self();
                                            presenter->coveredSize_ = window->bounds().size;
                                            under->removeFromSuperview();
                                        }
                                    }
                                    if (covers) presenter->endAppearanceTransition();
                                    controller->endAppearanceTransition();
                                    if (completion) completion();
                                });
}

void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    if (!presented_) {
        if (presenting_) presenting_->dismissViewControllerAnimated(animated, std::move(completion));
        return;
    }
    // What the presented controller presents goes first, at once.
    if (presented_->presented_) presented_->dismissViewControllerAnimated(false);
    UIViewControllerPtr controller = presented_;
    UIView* view = controller->view();
    bool covers = !dimmingView_;
    // Empty for a sheet, and also when the presentation is dismissed before its slide has ended.
    if (coveredView_) {
        if (UIWindow* window = view->window()) {
            // Off the window it missed a turn: it takes the size the window would have given it
            // before it hears that it appears.
            coveredView_->applyAutoresizing(coveredSize_, window->bounds().size);
            // The old index lies below the modal view, so the presenter shows as the modal slides
            // away.
            window->insertSubview(coveredView_, coveredIndex_);
        }
        coveredView_.reset();
    }
    controller->beginAppearanceTransition(false, animated);
    if (covers) beginAppearanceTransition(true, animated);
    auto presenter = self();
    // The links are cut before the slide, so the presenter counts as free at once; the local
    // pointer and the completion keep the controller alive until its view is removed.
    presented_.reset();
    controller->presenting_ = nullptr;
    double height = view->window() ? view->window()->bounds().size.height : UIScreen::mainScreen().bounds().size.height;
    UIViewAnimation::perform(
        animated, kPresentDuration,
        [view, height, animated] {
            if (animated) view->setCenter({view->center().x, view->center().y + height});
        },
        [presenter, controller, covers, completion](bool) {
            // The view stays in the window until the slide is over. The dismissed controller then
            // hears viewDidDisappear() before the presenter hears viewDidAppear(), and the
            // caller's completion runs last.
            controller->view()->removeFromSuperview();
            if (presenter->dimmingView_) presenter->dimmingView_->removeFromSuperview();
            presenter->dimmingView_.reset();
            controller->endAppearanceTransition();
            if (covers) presenter->endAppearanceTransition();
            if (completion) completion();
        });
}

void UIViewController::performSegueWithIdentifier(const std::string& identifier, const Value& sender) {
    // Held for the whole call, since the controller itself keeps just a weak reference to its
    // storyboard.
    auto board = storyboard_.lock();
    if (!board) board = UIStoryboard::mainStoryboard();
    auto segue = board->segueWithIdentifier(identifier, self());
    prepareForSegue(*segue, sender);
    segue->perform();
}

// Asks both overridable methods afresh, so a subclass calls this after the values they return have
// changed.
void UIViewController::setNeedsStatusBarAppearanceUpdate() {
    UIApplication& app = UIApplication::sharedApplication();
    app.setStatusBarStyle(preferredStatusBarStyle());
    app.setStatusBarHidden(prefersStatusBarHidden());
}

unsigned UIViewController::supportedInterfaceOrientations() const {
    return UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad ? UIInterfaceOrientationMaskAll
                                                                                       : UIInterfaceOrientationMaskAllButUpsideDown;
}

// Goes by where the view sits: its superview first, then the parent, then the presenter. A modal
// view in the window therefore passes events to the window. It tests view_ directly, so that
// asking does not load the view.
UIResponder* UIViewController::nextResponder() const {
    if (view_ && view_->superview()) return view_->superview();
    if (parent_) return parent_;
    return presenting_;
}
