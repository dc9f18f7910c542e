#pragma once

// A stack of controllers under a navigation bar, with a toolbar below that shows the top
// controller's toolbar items. Push and pop slide (when animated, over the scaled time)
// and drive the appearance calls; the back button pops unless a back step is set.

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIToolbar.h"
#include "platform/ui/UIViewController.h"

class UINavigationController;

class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;
    virtual void willShowViewController(UINavigationController& navigationController, UIViewController& controller,
                                        bool animated) {}
    virtual void didShowViewController(UINavigationController& navigationController, UIViewController& controller,
                                       bool animated) {}
};

class UINavigationController : public UIViewController {
public:
    explicit UINavigationController(UIViewControllerPtr rootViewController = nullptr);

    std::string className() const override { return "UINavigationController"; }

    const std::vector<UIViewControllerPtr>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<UIViewControllerPtr> controllers, bool animated = false);
    // Raises NSInvalidArgumentException for nullptr, a controller already on the stack, or a
    // navigation controller.
    void pushViewController(const UIViewControllerPtr& controller, bool animated);
    // nullptr when only the root is left.
    UIViewControllerPtr popViewControllerAnimated(bool animated);
    // Raises NSInvalidArgumentException when the controller is not on the stack.
    std::vector<UIViewControllerPtr> popToViewController(const UIViewController* controller, bool animated);
    std::vector<UIViewControllerPtr> popToRootViewControllerAnimated(bool animated);
    UIViewControllerPtr topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
    // What is presented over the stack, else the top controller.
    UIViewControllerPtr visibleViewController() const;

    UINavigationBar* navigationBar();
    UIToolbar* toolbar();
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden, bool animated = false);

    std::weak_ptr<UINavigationControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<UINavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // What the back button does; by default an animated pop.
    void setBackStep(std::function<void(UINavigationController&)> step) { backStep_ = std::move(step); }
    // Runs the back step, as a tap on the back button does.
    void goBack();

    void loadView() override;

    // The top controller's toolbar items changed.
    void toolbarItemsChanged(bool animated);
    // Lays out the bars and the top controller's view (the container view calls it).
    void layoutContent();
    // Where the top controller's view goes.
    CGRect contentFrame() const;

private:
    void transition(const UIViewControllerPtr& from, const UIViewControllerPtr& to, bool animated, bool forward);
    void refreshBars();
    bool onScreen() const;

    std::vector<UIViewControllerPtr> stack_;
    std::shared_ptr<UINavigationBar> navigationBar_;
    std::shared_ptr<UIToolbar> toolbar_;
    bool navigationBarHidden_ = false;
    bool toolbarHidden_ = true;
    std::weak_ptr<UINavigationControllerDelegate> delegate_;
    std::function<void(UINavigationController&)> backStep_;
};
