#pragma once

// The screen that shows one form: its view is a FormDialogTableView of its root. It picks the
// controller class of a root by name, opens sub-forms (pushed, modally or in a popover, as the
// root's presentation mode says), keeps the edited row clear of the keyboard, shows and hides
// rows with animation, and can cover itself with a loading overlay.
//
// Main queue only: making one and initWithRoot load no view; loadView does.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "forms/FormDialogControllerProtocol.h"
#include "forms/FormDialogTableView.h"
#include "forms/FormPopoverContent.h"
#include "forms/FormRootElement.h"
#include "platform/foundation/Class.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIPopoverController.h"
#include "screens/BaseViewController.h"

class UINavigationController;
class FormDialogController;
using FormDialogControllerPtr = std::shared_ptr<FormDialogController>;

class FormDialogController : public BaseViewController,
                             public FormDialogControllerProtocol,
                             public UIPopoverControllerDelegate,
                             public FormPopoverContent {
public:
    // The overlay of loading:, found again by its tag.
    static constexpr std::int64_t loadingViewTag = 1123002;

    FormDialogController() = default;
    ~FormDialogController() override;
    std::string className() const override { return "FormDialogController"; }
    FormDialogControllerPtr formSelf() { return std::static_pointer_cast<FormDialogController>(self()); }

    // ----- Creation -----

    // The class named by the root's controllerName (Nil when nothing of that name makes a
    // form controller); this class when the root names none.
    static Class<FormDialogController> controllerClassForRoot(const FormRootElement& root);
    // +controllerForRoot: a controller of that class for the root; nullptr, logged, when the
    // name makes none. How the screens make a detail form.
    static FormDialogControllerPtr controllerForRoot(const FormRootElementPtr& root);
    // -controllerForRoot: the same, falling back to this class without a word (sub-forms).
    FormDialogControllerPtr childControllerForRoot(const FormRootElementPtr& root);
    // initWithRoot: of the class, or of FormDialogController when the class is Nil.
    static FormDialogControllerPtr buildControllerWithClass(const Class<FormDialogController>& cls, const FormRootElementPtr& root);
    static std::shared_ptr<UINavigationController> controllerWithNavigationForRoot(const FormRootElementPtr& root);
    // Stores the root, sets the titles and follows the keyboard. No view is made.
    virtual void initWithRoot(const FormRootElementPtr& root);

    // ----- Fields -----

    // The table, which is also the view; nullptr before the view loads.
    const FormDialogTableViewPtr& formDialogTableView() const { return formDialogTableView_; }
    void setFormDialogTableView(FormDialogTableViewPtr table);
    const FormRootElementPtr& root() const { return root_; }
    // Stores the root, hands it to the table and takes its title.
    void setRoot(FormRootElementPtr root);
    const std::function<void()>& willDisappearCallback() const { return willDisappearCallback_; }
    void setWillDisappearCallback(std::function<void()> callback) { willDisappearCallback_ = std::move(callback); }
    bool resizeWhenKeyboardPresented() const { return resizeWhenKeyboardPresented_; }
    // Starts or stops following the keyboard's will-show and will-hide notifications.
    void setResizeWhenKeyboardPresented(bool resize);
    // The popover this controller is shown in, when it is.
    const UIPopoverControllerPtr& popoverBeingPresented() const { return popoverBeingPresented_; }
    bool takesPopoverBeingPresented() const override { return true; }
    void setPopoverBeingPresented(UIPopoverControllerPtr popover) override { popoverBeingPresented_ = std::move(popover); }
    // A popover opened for a child that does not keep its own.
    const UIPopoverControllerPtr& popoverForChildRoot() const { return popoverForChildRoot_; }
    // The child shown in a popover opened here (not owned).
    UIViewControllerPtr popoverBeingPresentedParent() const { return popoverBeingPresentedParent_.lock(); }
    bool isViewOnScreen() const { return viewOnScreen_; }

    // ----- View lifecycle -----

    void initProperties() override;
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    virtual void setEditing(bool editing, bool animated);
    unsigned supportedInterfaceOrientations() const override;
    // The opposite of the status bar preference.
    bool prefersStatusBarHidden() const override;

    // ----- Presentation -----

    // A navigation controller is presented modally; anything else is pushed on this form's
    // navigation stack, or presented in a new one when there is none.
    void displayViewController(const UIViewControllerPtr& controller);
    // Normal, popover, navigation in popover, modal form, full screen, page; others nothing.
    void displayViewController(const UIViewControllerPtr& controller, int presentationMode) override;
    void displayViewControllerForRoot(const FormRootElementPtr& root) override;
    // Beside the selected row.
    void displayViewControllerInPopover(const UIViewControllerPtr& controller, bool withNavigation);
    // On a pad in a popover beside the rectangle of the view; elsewhere displayViewController.
    void displayViewControllerInPopover(const UIViewControllerPtr& controller, bool withNavigation, CGRect fromRect);
    void dismissModalViewController();
    // The child's popover closed: the table reloads (values edited there show up).
    void popoverControllerDidDismissPopover(UIPopoverController& popover) override;
    // Leaves this form, at once (a pick list calls it).
    void popToPreviousRootElement() override;
    void popToPreviousRootElementOnMainThread();

    // ----- Showing and hiding rows -----

    void showHideElementsWithInsertAnimation(UITableViewRowAnimation insertAnimation, UITableViewRowAnimation removeAnimation,
                                             const std::vector<FormElementPtr>& elementsToInsert,
                                             const std::vector<FormElementPtr>& elementsToRemove);
    void showHideSectionsWithInsertAnimation(UITableViewRowAnimation insertAnimation, UITableViewRowAnimation removeAnimation,
                                             const std::vector<FormSectionPtr>& sectionsToInsert,
                                             const std::vector<FormSectionPtr>& sectionsToRemove);
    void showElementsWithAnimation(UITableViewRowAnimation animation, const std::vector<FormElementPtr>& elements);
    void hideElementsWithAnimation(UITableViewRowAnimation animation, const std::vector<FormElementPtr>& elements);
    void showSectionsWithAnimation(UITableViewRowAnimation animation, const std::vector<FormSectionPtr>& sections);
    void hideSectionsWithAnimation(UITableViewRowAnimation animation, const std::vector<FormSectionPtr>& sections);
    // Every hidden element of the list is shown and every shown one hidden, in one update.
    void switchElementsWithAnimation(UITableViewRowAnimation animation, const std::vector<FormElementPtr>& elements);

    // ----- Keyboard -----

    // Gives the table the keyboard's height as bottom inset when the keyboard would cover the
    // end of the content, and takes it away when it goes.
    void resizeForKeyboard(const NSNotification& notification);

    // ----- Loading overlay -----

    void loading(bool flag);
    UIViewPtr createLoadingView();

    // ----- What elements ask -----

    Object& actionTarget() override { return *this; }
    bool isTableEditing() const override;
    UITableViewCell* visibleCellAtIndexPath(const NSIndexPath& indexPath) override;
    UITableView* formTableView() override { return formDialogTableView_.get(); }
    FormDialogControllerWeak weakController() override { return std::static_pointer_cast<FormDialogController>(self()); }

private:
    void showAnimated(const std::function<void()>& updates);

    FormDialogTableViewPtr formDialogTableView_;
    FormRootElementPtr root_;
    bool viewOnScreen_ = false;
    std::function<void()> willDisappearCallback_;
    bool keyboardVisible_ = false;
    bool resizeWhenKeyboardPresented_ = false;
    UIPopoverControllerPtr popoverBeingPresented_;
    UIPopoverControllerPtr popoverForChildRoot_;
    std::weak_ptr<UIViewController> popoverBeingPresentedParent_;
};
