#pragma once

// A screen's controller: it loads its view lazily, hears the appearance calls in the
// platform's order, carries a title, a navigation item and toolbar items, presents other
// controllers modally and holds child controllers.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIView.h"

class UIViewController;
class UINavigationController;
class UINavigationItem;
class UIBarButtonItem;
class UIStoryboard;
class UIStoryboardSegue;
using UIViewControllerPtr = std::shared_ptr<UIViewController>;
using UIBarButtonItemPtr = std::shared_ptr<UIBarButtonItem>;

enum class UIModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext, OverFullScreen, Popover };

enum UIInterfaceOrientationMask : unsigned {
    UIInterfaceOrientationMaskPortrait = 1 << 1,
    UIInterfaceOrientationMaskPortraitUpsideDown = 1 << 2,
    UIInterfaceOrientationMaskLandscapeRight = 1 << 3,
    UIInterfaceOrientationMaskLandscapeLeft = 1 << 4,
    UIInterfaceOrientationMaskLandscape = (1 << 3) | (1 << 4),
    UIInterfaceOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4),
    UIInterfaceOrientationMaskAllButUpsideDown = (1 << 1) | (1 << 3) | (1 << 4),
};

class UIViewController : public UIResponder {
public:
    UIViewController();
    ~UIViewController() override;

    std::string className() const override { return "UIViewController"; }
    UIViewControllerPtr self() { return std::static_pointer_cast<UIViewController>(shared_from_this()); }

    // The view, loaded on first use: loadView, then viewDidLoad.
    UIView* view();
    UIViewPtr viewPtr();
    void setView(UIViewPtr view);
    bool isViewLoaded() const { return view_ != nullptr; }
    // Makes a plain view the size of the screen; subclasses build their own.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}

    // Drives the four appearance calls once each way; children follow.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    bool isVisible() const { return appearance_ == Appearance::Appeared; }

    const std::string& title() const { return title_; }
    virtual void setTitle(std::string title);
    UINavigationItem* navigationItem();
    const std::vector<UIBarButtonItemPtr>& toolbarItems() const { return toolbarItems_; }
    void setToolbarItems(std::vector<UIBarButtonItemPtr> items, bool animated = false);

    // The navigation controller this controller is in (through its parents), or nullptr.
    UINavigationController* navigationController() const;
    UIViewController* parentViewController() const { return parent_; }
    const std::vector<UIViewControllerPtr>& childViewControllers() const { return children_; }
    void addChildViewController(const UIViewControllerPtr& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(UIViewController* parent) {}
    virtual void didMoveToParentViewController(UIViewController* parent) {}

    // Modal presentation: the presented controller's view covers the window (a form sheet
    // sits centred on a pad, over a dimmed screen). The completion runs when it is on screen.
    void presentViewController(const UIViewControllerPtr& controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this controller presents (or, when it presents nothing, this
    // controller from its presenter).
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    UIViewControllerPtr presentedViewController() const { return presented_; }
    UIViewController* presentingViewController() const { return presenting_; }
    UIModalPresentationStyle modalPresentationStyle() const { return modalStyle_; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { modalStyle_ = style; }

    // The storyboard that made this controller (nullptr for one made directly).
    std::shared_ptr<UIStoryboard> storyboard() const { return storyboard_.lock(); }
    void setStoryboard(const std::shared_ptr<UIStoryboard>& storyboard) { storyboard_ = storyboard; }
    // Makes the segue's destination (from this controller's storyboard, else the main one),
    // calls prepareForSegue on this controller within the call, then performs the segue (a
    // push) before returning. An unknown identifier raises NSInvalidArgumentException.
    void performSegueWithIdentifier(const std::string& identifier, const Value& sender = Value());
    virtual void prepareForSegue(UIStoryboardSegue& segue, const Value& sender) {}

    virtual UIStatusBarStyle preferredStatusBarStyle() const { return UIStatusBarStyle::Default; }
    virtual bool prefersStatusBarHidden() const { return false; }
    // Applies this controller's status-bar preferences when it is the one on top.
    void setNeedsStatusBarAppearanceUpdate();
    virtual unsigned supportedInterfaceOrientations() const;
    virtual bool shouldAutorotate() const { return true; }

    UIResponder* nextResponder() const override;

    // The frame its view gets when the window shows it as a modal.
    CGRect presentationFrame() const;

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    UIViewPtr view_;
    bool loading_ = false;
    std::string title_;
    std::shared_ptr<UINavigationItem> navigationItem_;
    std::vector<UIBarButtonItemPtr> toolbarItems_;
    UIViewController* parent_ = nullptr;
    std::vector<UIViewControllerPtr> children_;
    UIViewControllerPtr presented_;
    UIViewController* presenting_ = nullptr;
    UIViewPtr dimmingView_;
    // The view a full-screen presentation took off the window, where it sat and the window's
    // size then.
    UIViewPtr coveredView_;
    std::size_t coveredIndex_ = 0;
    CGSize coveredSize_;
    UIModalPresentationStyle modalStyle_ = UIModalPresentationStyle::FullScreen;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    std::weak_ptr<UIStoryboard> storyboard_;
};
