/*
 * Shows a root element's form in a table and manages what happens around it: opening child forms,
 * popovers, row animations, the keyboard and a loading overlay. A controller is made from the
 * class the root names, given the root, and builds its table when the view loads; the methods that
 * can run before then check for the table first. A child form is pushed, presented or put in a
 * popover according to its root's presentation mode. Hidden flags on elements and sections are
 * changed together with the table's rows, so both keep the same count. The keyboard is followed
 * while the form is on screen.
 */
#include "forms/FormDialogController.h"

#include <algorithm>
#include <set>

#include "forms/FormEntryElement.h"
#include "forms/FormKeyboardChange.h"
#include "forms/FormSection.h"
#include "foundation/DeviceHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/Preferences.h"
#include "foundation/QuorAppDelegate.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIWindow.h"

namespace {

// Used when the content offers no popup size of its own.
constexpr CGSize kPopoverSize{320, 360};
constexpr double kLoadingFade = 0.3;

}  // namespace

// The notification center must not be left with an observer that no longer exists.
FormDialogController::~FormDialogController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

// ----- Creation -----

Class<FormDialogController> FormDialogController::controllerClassForRoot(const FormRootElement& root) {
    // A root without a class name gets this class. A name that is not registered gives an empty
    // class, and the callers decide what that means.
    if (root.controllerName().empty()) return Class<FormDialogController>::of<FormDialogController>("FormDialogController");
    auto named = Class<FormDialogController>::named(root.controllerName());
    if (!named.isRegistered()) return {};
    return named;
}

// Falls back to a plain form when the class is empty or creates nothing, so the result is not
// null. controllerForRoot instead logs the name and returns null.
FormDialogControllerPtr FormDialogController::buildControllerWithClass(const Class<FormDialogController>& cls,
                                                                       const FormRootElementPtr& root) {
    FormDialogControllerPtr controller = cls ? cls.create() : nullptr;
    if (!controller) controller = std::make_shared<FormDialogController>();
    controller->initWithRoot(root);
    return controller;
}

FormDialogControllerPtr FormDialogController::controllerForRoot(const FormRootElementPtr& root) {
    if (!root) return nullptr;
    Class<FormDialogController> cls = controllerClassForRoot(*root);
    FormDialogControllerPtr controller = cls ? cls.create() : nullptr;
    if (!controller) {
        logLine(LocalizedStrings::fillFormat("Couldn't find a class for name %@", {Value(root->controllerName())}));
        return nullptr;
    }
    controller->initWithRoot(root);
    return controller;
}

FormDialogControllerPtr FormDialogController::childControllerForRoot(const FormRootElementPtr& root) {
    // A null root is allowed here: it leads to a plain form with no rows' root and an empty title.
    return buildControllerWithClass(root ? controllerClassForRoot(*root) : Class<FormDialogController>(), root);
}

std::shared_ptr<UINavigationController> FormDialogController::controllerWithNavigationForRoot(const FormRootElementPtr& root) {
    return std::make_shared<UINavigationController>(
        buildControllerWithClass(root ? controllerClassForRoot(*root) : Class<FormDialogController>(), root));
}

void FormDialogController::initWithRoot(const FormRootElementPtr& root) {
    setRoot(root);
    setResizeWhenKeyboardPresented(true);
}

// ----- Fields -----

void FormDialogController::setFormDialogTableView(FormDialogTableViewPtr table) {
    formDialogTableView_ = std::move(table);
    setView(formDialogTableView_);
}

// May run before the view is loaded, when there is no table to pass the root to. The title goes to
// the navigation item as well, and a null root clears both.
void FormDialogController::setRoot(FormRootElementPtr root) {
    root_ = std::move(root);
    if (formDialogTableView_) formDialogTableView_->setRoot(root_);
    const std::string title = root_ ? root_->title() : std::string();
    setTitle(title);
    navigationItem()->setTitle(title);
}

void FormDialogController::setResizeWhenKeyboardPresented(bool resize) {
    // An unchanged setting returns early, so the keyboard is not followed a second time or given
    // up twice.
    if (resize == resizeWhenKeyboardPresented_) return;
    resizeWhenKeyboardPresented_ = resize;
    followKeyboard(formSelf(), resize, &FormDialogController::resizeForKeyboard);
}

// ----- View lifecycle -----

void FormDialogController::initProperties() {
    // A form makes no data controller or toolbar of its own; it takes the look.
    if (std::shared_ptr<QuorAppDelegate> application = QuorAppDelegate::ApplicationDelegate())
        setCurrentStyle(application->currentStyle());
}

void FormDialogController::loadView() {
    // The base class loads first, because the table then takes the place of the view it set up.
    BaseViewController::loadView();
    setFormDialogTableView(FormDialogTableView::initWithController(formSelf()));
}

void FormDialogController::viewWillAppear(bool animated) {
    // Lets resizeForKeyboard act again; viewWillDisappear turns it off.
    viewOnScreen_ = true;
    if (formDialogTableView_) formDialogTableView_->deselectRows();
    BaseViewController::viewWillAppear(animated);
    // A screen shown over this one ended every observation of it (the orientation's with the
    // keyboard's): the form follows the keys again, from where they are now.
    if (resizeWhenKeyboardPresented_) {
        followKeyboard(formSelf(), true, &FormDialogController::resizeForKeyboard);
        UIWindow* window = UIApplication::sharedApplication().keyWindow();
        // The keys may have gone down while the form was not following them. The flag and the
        // table's record of their frame are then out of date and are cleared, or the table would
        // go on leaving room for them.
        if (keyboardVisible_ && !(window && window->keyboard().isVisible())) {
            keyboardVisible_ = false;
            if (formDialogTableView_) formDialogTableView_->setKeysFrame(std::nullopt);
        }
    }
    // Read again on each appearance, as the root's title can change while another screen is in
    // front.
    if (root_) {
        setTitle(root_->title());
        navigationItem()->setTitle(root_->title());
    }
}

void FormDialogController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    if (!root_ || !formDialogTableView_) return;
    if (const auto& preselected = root_->preselectedElementIndex()) {
        // The section is checked before the row, since a row count can be asked only of a section
        // that exists. An index outside the table is ignored.
        if (preselected->section() < formDialogTableView_->numberOfSections() &&
            preselected->row() < formDialogTableView_->numberOfRowsInSection(preselected->section()))
            formDialogTableView_->scrollToRowAtIndexPath(*preselected, UITableViewScrollPosition::Top, false);
    }
    // Searching after null starts from the beginning of the form, so the first element that takes
    // focus gets the keyboard, provided the table gives a cell for it.
    if (root_->showKeyboardOnAppear())
        if (FormElementPtr first = root_->findElementToFocusOnAfter(nullptr))
            if (UITableViewCellPtr cell = formDialogTableView_->cellForElement(*first)) cell->becomeFirstResponder();
}

void FormDialogController::viewWillDisappear(bool animated) {
    viewOnScreen_ = false;
    BaseViewController::viewWillDisappear(animated);
    if (willDisappearCallback_) {
        // Calls a copy, so that the callback may replace or clear the member while it is running.
        auto callback = willDisappearCallback_;
        callback();
    }
}

void FormDialogController::setEditing(bool editing, bool animated) {
    if (formDialogTableView_) formDialogTableView_->setEditing(editing, animated);
}

unsigned FormDialogController::supportedInterfaceOrientations() const { return UIInterfaceOrientationMaskAll; }

// The status bar shows only when preferences can be reached and ask for it; with no application or
// no preferences it stays hidden.
bool FormDialogController::prefersStatusBarHidden() const {
    std::shared_ptr<QuorAppDelegate> application = QuorAppDelegate::ApplicationDelegate();
    PreferencesPtr preferences = application ? application->currentPreferences() : nullptr;
    return !(preferences && preferences->statusbar());
}

// ----- Presentation -----

void FormDialogController::displayViewController(const UIViewControllerPtr& controller) {
    if (!controller) return;
    // A navigation controller cannot be pushed onto another one's stack, so it is presented. Other
    // controllers are pushed when this form is in a stack, and otherwise presented inside a new
    // one.
    if (std::dynamic_pointer_cast<UINavigationController>(controller)) {
        presentViewController(controller, true);
    } else if (UINavigationController* navigation = navigationController()) {
        navigation->pushViewController(controller, true);
    } else {
        presentViewController(std::make_shared<UINavigationController>(controller), true);
    }
}

// The first three modes hand over to other methods and return. The modal ones just choose a style
// and share the code after the switch, which adds a navigation bar with a Close button. An unknown
// mode shows nothing.
void FormDialogController::displayViewController(const UIViewControllerPtr& controller, int presentationMode) {
    if (!controller) return;
    UIModalPresentationStyle style;
    switch (presentationMode) {
    case FormPresentationModeNormal: displayViewController(controller); return;
    case FormPresentationModePopover: displayViewControllerInPopover(controller, false); return;
    case FormPresentationModeNavigationInPopover: displayViewControllerInPopover(controller, true); return;
    case FormPresentationModeModalForm: style = UIModalPresentationStyle::FormSheet; break;
    case FormPresentationModeModalFullScreen: style = UIModalPresentationStyle::FullScreen; break;
    case FormPresentationModeModalPage: style = UIModalPresentationStyle::PageSheet; break;
    default: return;
    }
    auto navigation = std::make_shared<UINavigationController>(controller);
    // The button belongs to the controller being shown, so its action holds this form weakly and
    // does nothing once the form is gone.
    std::weak_ptr<FormDialogController> weak = formSelf();
    controller->navigationItem()->setLeftBarButtonItem(
        UIBarButtonItem::initWithTitle("Close", UIBarButtonItemStyle::Plain, [weak](UIBarButtonItem&) {
            if (auto form = weak.lock()) form->dismissModalViewController();
        }));
    // The style is set on the outer navigation controller, since that is the one presented.
    navigation->setModalPresentationStyle(style);
    presentViewController(navigation, true);
}

void FormDialogController::displayViewControllerForRoot(const FormRootElementPtr& root) {
    if (!root) return;
    displayViewController(childControllerForRoot(root), root->presentationMode());
}

void FormDialogController::displayViewControllerInPopover(const UIViewControllerPtr& controller, bool withNavigation) {
    // With no selected row, or no table, the popover is anchored to an empty rectangle at the
    // origin.
    CGRect anchor = CGRectZero;
    if (formDialogTableView_)
        if (std::optional<NSIndexPath> selected = formDialogTableView_->indexPathForSelectedRow())
            anchor = formDialogTableView_->rectForRowAtIndexPath(*selected);
    displayViewControllerInPopover(controller, withNavigation, anchor);
}

void FormDialogController::displayViewControllerInPopover(const UIViewControllerPtr& controller, bool withNavigation,
                                                          CGRect fromRect) {
    // Popovers are used on the iPad; elsewhere the controller is shown in the normal way and both
    // the rectangle and withNavigation are ignored.
    if (!DeviceHelper::isIPAD()) {
        displayViewController(controller);
        return;
    }
    UIViewControllerPtr content = withNavigation ? std::make_shared<UINavigationController>(controller) : controller;
    auto popover = UIPopoverController::initWithContentViewController(content);
    // Asks the controller itself and not the navigation wrapper around it, so a wrapped form still
    // chooses its size and can take the popover.
    auto sizing = std::dynamic_pointer_cast<FormPopoverContent>(controller);
    popover->setPopoverContentSize(sizing && sizing->getPopupSize() ? *sizing->getPopupSize() : kPopoverSize);
    // Something must own the popover while it is up. Either the content takes it, and this form
    // remembers that content to release it on dismissal, or this form keeps the popover itself.
    if (sizing && sizing->takesPopoverBeingPresented()) {
        sizing->setPopoverBeingPresented(popover);
        popoverBeingPresentedParent_ = controller;
    } else {
        popoverForChildRoot_ = popover;
    }
    popover->setDelegate(formSelf());
    popover->presentPopoverFromRect(fromRect, view(), UIPopoverArrowDirectionAny, true);
}

void FormDialogController::dismissModalViewController() { dismissViewControllerAnimated(true); }

// Reloads the rows so that they show what was changed in the popover, then lets go of the popover
// wherever it was stored: in this form or in its content.
void FormDialogController::popoverControllerDidDismissPopover(UIPopoverController&) {
    if (formDialogTableView_) formDialogTableView_->reloadData();
    popoverForChildRoot_.reset();
    if (auto child = std::dynamic_pointer_cast<FormPopoverContent>(popoverBeingPresentedParent_.lock()))
        child->setPopoverBeingPresented(nullptr);
}

void FormDialogController::popToPreviousRootElement() { popToPreviousRootElementOnMainThread(); }

void FormDialogController::popToPreviousRootElementOnMainThread() {
    // Closing may release the last other reference to this form, so it is held until the method
    // ends.
    auto keep = formSelf();
    // Works on a copy of the pointer, because the delegate's call below can reset the member
    // through setPopoverBeingPresented. The delegate is told by hand since UIKit reports only the
    // dismissals made by the user, and without that call the parent's rows would not be reloaded.
    if (UIPopoverControllerPtr popover = popoverBeingPresented_) {
        popover->dismissPopoverAnimated(true);
        if (auto delegate = popover->delegate().lock()) {
            delegate->popoverControllerDidDismissPopover(*popover);
            popoverBeingPresented_.reset();
        }
        return;
    }
    UINavigationController* navigation = navigationController();
    // The first controller of a stack has nothing below it to return to, so in that case the whole
    // presentation is dismissed instead.
    if (navigation && !navigation->viewControllers().empty() && navigation->viewControllers().front().get() != this) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    dismissViewControllerAnimated(true);
}

// ----- Showing and hiding rows -----

void FormDialogController::showAnimated(const std::function<void()>& updates) {
    // Without a table the updates still run, so the hidden flags are right when the table is made
    // later.
    if (!formDialogTableView_) {
        updates();
        return;
    }
    formDialogTableView_->beginUpdates();
    updates();
    formDialogTableView_->endUpdates();
}

void FormDialogController::showHideElementsWithInsertAnimation(UITableViewRowAnimation insertAnimation,
                                                               UITableViewRowAnimation removeAnimation,
                                                               const std::vector<FormElementPtr>& elementsToInsert,
                                                               const std::vector<FormElementPtr>& elementsToRemove) {
    // Removals come before insertions because a table view takes deleted positions as they were
    // before the batch and inserted ones as they are after it. Hiding the old rows first makes the
    // visible indexes of the new rows count in the final layout.
    showAnimated([&] {
        std::vector<NSIndexPath> removed;
        // Goes from the last to the first, for a list given in display order. Hiding row 3 leaves
        // row 2 where it was; the other way round, hiding row 2 would make row 3 report 2 as well,
        // and the same position would be deleted twice.
        for (auto it = elementsToRemove.rbegin(); it != elementsToRemove.rend(); ++it) {
            const FormElementPtr& element = *it;
            // An element already hidden has no row to delete. This also passes over the second
            // mention of an element listed twice.
            if (!element || element->isHidden()) continue;
            FormSectionPtr section = element->parentSection();
            // The position is read before the element is hidden, while it still has one. An
            // element outside a section has its flag changed without any row animation.
            if (section) removed.push_back(NSIndexPath::indexPathForRow(std::int64_t(element->visibleIndex()), std::int64_t(section->visibleIndex())));
            element->setHidden(true);
        }
        if (formDialogTableView_ && !removed.empty()) formDialogTableView_->deleteRowsAtIndexPaths(removed, removeAnimation);
        std::vector<NSIndexPath> inserted;
        for (const FormElementPtr& element : elementsToInsert) {
            if (!element || !element->isHidden()) continue;
            // Shown before its index is read, the reverse of the removal above, so that the index
            // includes the element itself.
            element->setHidden(false);
            FormSectionPtr section = element->parentSection();
            if (section) inserted.push_back(NSIndexPath::indexPathForRow(std::int64_t(element->visibleIndex()), std::int64_t(section->visibleIndex())));
        }
        if (formDialogTableView_ && !inserted.empty()) formDialogTableView_->insertRowsAtIndexPaths(inserted, insertAnimation);
    });
}

void FormDialogController::showHideSectionsWithInsertAnimation(UITableViewRowAnimation insertAnimation,
                                                               UITableViewRowAnimation removeAnimation,
                                                               const std::vector<FormSectionPtr>& sectionsToInsert,
                                                               const std::vector<FormSectionPtr>& sectionsToRemove) {
    // Follows the same order as for rows: old positions are collected backwards before hiding, new
    // ones forwards after showing.
    showAnimated([&] {
        std::set<std::int64_t> removed;
        for (auto it = sectionsToRemove.rbegin(); it != sectionsToRemove.rend(); ++it) {
            if (!*it || (*it)->isHidden()) continue;
            removed.insert(std::int64_t((*it)->visibleIndex()));
            (*it)->setHidden(true);
        }
        if (formDialogTableView_ && !removed.empty()) formDialogTableView_->deleteSections(removed, removeAnimation);
        std::set<std::int64_t> inserted;
        for (const FormSectionPtr& section : sectionsToInsert) {
            if (!section || !section->isHidden()) continue;
            section->setHidden(false);
            inserted.insert(std::int64_t(section->visibleIndex()));
        }
        if (formDialogTableView_ && !inserted.empty()) formDialogTableView_->insertSections(inserted, insertAnimation);
    });
}

void FormDialogController::showElementsWithAnimation(UITableViewRowAnimation animation, const std::vector<FormElementPtr>& elements) {
    showHideElementsWithInsertAnimation(animation, animation, elements, {});
}

void FormDialogController::hideElementsWithAnimation(UITableViewRowAnimation animation, const std::vector<FormElementPtr>& elements) {
    showHideElementsWithInsertAnimation(animation, animation, {}, elements);
}

void FormDialogController::showSectionsWithAnimation(UITableViewRowAnimation animation, const std::vector<FormSectionPtr>& sections) {
    showHideSectionsWithInsertAnimation(animation, animation, sections, {});
}

void FormDialogController::hideSectionsWithAnimation(UITableViewRowAnimation animation, const std::vector<FormSectionPtr>& sections) {
    showHideSectionsWithInsertAnimation(animation, animation, {}, sections);
}

// Sorts the elements by their present state before anything changes, so one animated batch both
// hides the visible ones and shows the hidden ones. Null entries are left out.
void FormDialogController::switchElementsWithAnimation(UITableViewRowAnimation animation, const std::vector<FormElementPtr>& elements) {
    std::vector<FormElementPtr> toInsert, toRemove;
    for (const FormElementPtr& element : elements) {
        if (!element) continue;
        (element->isHidden() ? toInsert : toRemove).push_back(element);
    }
    showHideElementsWithInsertAnimation(animation, animation, toInsert, toRemove);
}

// ----- Keyboard -----

void FormDialogController::resizeForKeyboard(const NSNotification& notification) {
    // Keys that come up for another screen must not change this form's table.
    if (!viewOnScreen_ || !formDialogTableView_) return;
    const FormKeyboardChange change = FormKeyboardChange::from(notification);
    // Keys already up that come again have moved (a turn, another field's keys): the table
    // follows them as it follows their first coming.
    if (!change.showing && !keyboardVisible_) return;
    // Recorded before the table moves, so that the later hiding of the keys is recognised as
    // belonging to this form.
    keyboardVisible_ = change.showing;
    makeRoomForKeys(formDialogTableView_, change);
}

// ----- Loading overlay -----

UIViewPtr FormDialogController::createLoadingView() {
    auto overlay = std::make_shared<UIView>(formDialogTableView_ ? formDialogTableView_->bounds() : CGRectZero);
    overlay->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.4));
    overlay->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // The tag is how loading() finds the overlay again, so one overlay serves repeated calls.
    overlay->setTag(loadingViewTag);
    auto indicator = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::WhiteLarge);
    indicator->startAnimating();
    indicator->sizeToFit();
    const CGRect bounds = overlay->bounds();
    // Centred across and a third of the way down: in a table 480 high the indicator sits at 160.
    indicator->setCenter(CGPointMake(CGRectGetMidX(bounds), bounds.size.height / 3));
    overlay->addSubview(indicator);
    if (formDialogTableView_) {
        formDialogTableView_->addSubview(overlay);
        formDialogTableView_->bringSubviewToFront(overlay.get());
    }
    return overlay;
}

void FormDialogController::loading(bool flag) {
    UIApplication::sharedApplication().setNetworkActivityIndicatorVisible(flag);
    // Asking for the view makes it load, and loading creates the table that the next line
    // dereferences.
    if (!formDialogTableView_) (void)view();
    FormDialogTableView& table = *formDialogTableView_;
    UIView* overlay = table.viewWithTag(loadingViewTag);
    UIViewPtr made;
    if (!overlay) {
        made = createLoadingView();
        overlay = made.get();
    }
    // The overlay is a subview of a scrolling table, so it has to start at the scroll offset to
    // cover what is visible: scrolled down by 200, its top is at 200. It is placed anew on each
    // call, as the offset and size may have changed.
    overlay->setFrame(CGRectMake(table.contentOffset().x, table.contentOffset().y, table.bounds().size.width, table.bounds().size.height));
    // Touches come back as soon as loading ends, without waiting for the fade.
    table.setUserInteractionEnabled(!flag);
    if (flag) {
        overlay->setHidden(false);
        table.bringSubviewToFront(overlay);
    }
    // Starts at the opposite end of the fade, so that the animation below has a change to show in
    // both directions.
    overlay->setAlpha(flag ? 0 : 1);
    // Shared with both blocks, so the overlay lives until the animation is over even if the table
    // goes away.
    UIViewPtr keep = overlay->self();
    UIView::animateWithDuration(
        kLoadingFade, [keep, flag] { keep->setAlpha(flag ? 1 : 0); },
        [keep, flag](bool) {
            // After fading in there is nothing left to do. After fading out the overlay is hidden
            // but stays in the table for the next call.
            if (flag) return;
            keep->setHidden(true);
            UIApplication::sharedApplication().setNetworkActivityIndicatorVisible(false);
        });
}

// ----- What elements ask -----

bool FormDialogController::isTableEditing() const { return formDialogTableView_ && formDialogTableView_->isEditing(); }

// Gives null before the table exists or when it has no cell for the row. The plain pointer carries
// no ownership, so it is meant for immediate use and not for keeping.
UITableViewCell* FormDialogController::visibleCellAtIndexPath(const NSIndexPath& indexPath) {
    return formDialogTableView_ ? formDialogTableView_->cellForRowAtIndexPath(indexPath).get() : nullptr;
}
