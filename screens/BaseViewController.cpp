/*
 * Takes one screen from loading to leaving. loadView has initProperties build the data controller
 * and toolbars from the description set beforehand; later appearances build or unhide the bars. A
 * segue hands the next screen a Parent node from nodeForChild, which links it to this screen's
 * description, data controller and own node. Forms end in presentForm, which pushes them or goes
 * through showPopupController, while the three file dialog calls share launchFileBrowser and its
 * two cached slots. Callbacks that can outlive the screen hold it weakly and give up once it is
 * gone.
 */
#include "screens/BaseViewController.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "bridge/BridgeResponse.h"
#include "foundation/DeviceHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/RaisedError.h"
#include "foundation/Theme.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UIStoryboardSegue.h"
#include "screens/BridgeScreenFactory.h"
#include "screens/CloudStoreProtocol.h"
#include "screens/cloud/CloudDocumentSaving.h"
#include "screens/DetailForm.h"
#include "screens/FileBrowserDialog.h"
#include "screens/ScreenConstants.h"
#include "screens/SegueRequest.h"

namespace {

// "Successfully Saved.": an alert offering to open the file, or a plain information.
void announceSave(std::int64_t tag, bool viewOption, std::weak_ptr<UIAlertViewDelegate> delegate) {
    // Without the offer to open there is no choice to report back, so the delegate is left unused
    // and a plain message is enough.
    if (!viewOption) {
        MessageHelper::ShowMessage(LocalizedStrings::SaveSuccess(), false);
        return;
    }
    // The alert is put up in a later turn of the main queue, after the caller has returned. The
    // delegate travels as a weak pointer, so waiting for that turn does not keep it alive.
    DispatchQueue::main()->async([tag, delegate = std::move(delegate)] {
        auto alert = UIAlertView::initWithTitle(LocalizedStrings::Information(), LocalizedStrings::SaveSuccess(), delegate,
                                                LocalizedStrings::Close(), {LocalizedStrings::Open()});
        // The tag is what lets a delegate tell a local save (1000) from a cloud one (1001) when
        // the alert answers, as the two alerts are otherwise built alike.
        alert->setTag(tag);
        alert->show();
    });
}

// Rethrows the stored exception just to sort it by type and get a text for it. The pointer must
// not be null, so call it with std::current_exception() from inside a catch block. Anything that
// is neither an NSException nor a std::exception gets the fixed text.
std::string reasonOf(const std::exception_ptr& raised) {
    try {
        std::rethrow_exception(raised);
    } catch (const NSException& exception) {
        return exception.reason();
    } catch (const std::exception& exception) {
        return std::string(exception.what());
    } catch (...) {
        return std::string("Unknown error.");
    }
}

}  // namespace

// A file dialog kept for the next launch: which tree it shows and the navigation controller
// that wraps it in a popup.
struct BaseViewController::FileDialogSlot {
    FileTree tree;
    BaseViewControllerPtr browser;
    // The same object as browser, seen through its dialog interface. It owns nothing and stays
    // valid because browser in the same slot keeps the object alive.
    FileBrowserDialog* dialog;
    // Stays null until the dialog is first shown as a popup, and is then used again with the slot.
    std::shared_ptr<UINavigationController> navigation;
};

// ----- Life cycle -----

BaseViewController::~BaseViewController() {
    // No field may keep showing the bar of a screen that is gone.
    if (keyboardBar_) keyboardBar_->clearTextFields();
}

// The order matters: initProperties sets the current style, which setBackGround reads, and the
// base call comes between them because the background needs a view to colour.
void BaseViewController::loadView() {
    initProperties();
    OrietnationViewController::loadView();
    setBackGround();
}

void BaseViewController::initProperties() {
    // A screen without a description still gets a plain BaseDataController, so the lines below can
    // use dataController_ without a null check. It has to exist before the toolbars, which take it
    // as their delegate.
    dataController_ = screen_ ? screen_->createDataController() : std::make_shared<BaseDataController>();
    dataController_->setViewController(self());
    toolBar_ = ToolBar::initWithDelgate(dataController_);
    if (screen_) toolBar_->setButtonBits(screen_->buttonBits);
    setCurrentStyle(QuorAppDelegate::ApplicationDelegate()->currentStyle());
    // With topButtonBits at 0 no top toolbar is made, and customViewWillAppear then skips it.
    if (screen_ && screen_->topButtonBits) {
        toptoolBar_ = ToolBar::initWithDelgate(dataController_);
        toptoolBar_->setButtonBits(screen_->topButtonBits);
    }
}

void BaseViewController::setBackGround() {
    if (auto style = currentStyle()) view()->setBackgroundColor(style->BackColor());
}

void BaseViewController::viewDidLoad() {
    OrietnationViewController::viewDidLoad();
    std::vector<UIViewPtr> fields;
    // Null entries are dropped while the order is kept, since Previous and Next walk the fields in
    // that order.
    for (UIViewPtr& field : getTextFields())
        if (field) fields.push_back(std::move(field));
    // maker() is a replaceable function and may be empty. Without one, or without fields,
    // keyboardBar_ stays null, which the destructor allows for.
    if (fields.empty() || !KeyboardBarProtocol::maker()) return;
    keyboardBar_ = KeyboardBarProtocol::maker()(fields);
}

void BaseViewController::viewWillAppear(bool animated) {
    OrietnationViewController::viewWillAppear(animated);
    customViewWillAppear();
}

// Chooses by the state of the toolbar: none made hides the navigation controller's bar, no items
// yet means the buttons must be built, and items under a hidden bar only need it unhidden. A bar
// that is already visible with its items is left alone.
void BaseViewController::customViewWillAppear() {
    UINavigationController* navigation = navigationController();
    if (!toolBar_) {
        if (navigation) navigation->setToolbarHidden(true);
    } else if (toolbarItems().empty()) {
        toolBar_->ShowToolBar(*this);
    } else if (navigation && navigation->isToolbarHidden()) {
        if (popFromQuorPreview_) {
            // The preview's own bar is still sliding away.
            std::weak_ptr<BaseViewController> weak = baseSelf();
            // The screen may be closed within the 0.75 seconds, so the block holds it weakly and
            // does nothing if it has gone.
            DispatchQueue::main()->after(0.75, [weak] {
                if (auto strong = weak.lock()) strong->showToolbarAgain();
            });
        } else {
            showToolbarAgain();
        }
        // Cleared once used, so that the next time the bar has to be unhidden it comes back
        // without the delay.
        popFromQuorPreview_ = false;
    }
    if (toptoolBar_) toptoolBar_->showTopBar(*this);
}

// When the screen is not on top, its items are emptied instead of rebuilt. customViewWillAppear
// takes empty items as the sign to call ShowToolBar, so the new buttons appear when the screen
// returns.
void BaseViewController::toolbarButtonsChanged() {
    if (!toolBar_) return;
    UINavigationController* navigation = navigationController();
    if (navigation && navigation->topViewController().get() == this) toolBar_->ShowToolBar(*this);
    else setToolbarItems({});
}

// Also runs from the delayed block, by which time the screen may have left its navigation
// controller, so that is looked up again here. The style is applied again each time the bar is
// unhidden.
void BaseViewController::showToolbarAgain() {
    UINavigationController* navigation = navigationController();
    if (!navigation) return;
    navigation->setToolbarHidden(false);
    if (auto style = currentStyle()) style->applyiOS7StyleForToolbar(*navigation->toolbar());
}

// ----- Navigation -----

ParentPtr BaseViewController::nodeForChild(Value data) const {
    auto node = std::make_shared<Parent>();
    node->setParent(parent_);
    node->setScreen(screen_);
    node->setData(std::move(data));
    node->setDataController(dataController_);
    return node;
}

void BaseViewController::prepareForSegue(UIStoryboardSegue& segue, const Value& sender) {
    auto destination = std::dynamic_pointer_cast<BaseViewController>(segue.destinationViewController());
    // A destination that is not one of these screens takes no node or description, so the segue
    // goes on without any setup.
    if (!destination) return;
    ParentPtr node = nodeForChild(Value());
    destination->setParent(node);
    destination->setCallingViewController(self());
    // Without a description there is no child id to look up. The destination has its node and
    // caller by now but gets no description from here.
    if (!screen_) return;
    // The node is passed along because both the child id and the description made from it are
    // worked out under this screen's node.
    const std::string childId = SegueRequest::carriedBy(sender, screen_.get())->childScreenUnder(*node);
    destination->setScreen(QuorAppDelegate::ApplicationDelegate()->GetScreen(childId, node));
}

void BaseViewController::poptoscreen(const std::string& screenId) {
    UINavigationController* navigation = navigationController();
    if (!navigation) return;
    if (screenId.empty() || (screen_ && screen_->id == screenId)) {
        navigation->popToRootViewControllerAnimated(true);
        return;
    }
    // Looked for on the stack itself, below this screen: a screen pushed without a node, or
    // a chain that runs on into another stack (a grid in a popup), shifts nothing.
    const std::vector<UIViewControllerPtr> stack = navigation->viewControllers();
    // Searches from the top of the stack, so adding 1 to the result moves one screen down. With a
    // stack of A, B, C, D and this screen as D, the loop starts at C. If this screen is not on the
    // stack, it starts at the top one, D.
    auto below = std::find_if(stack.rbegin(), stack.rend(), [this](const UIViewControllerPtr& c) { return c.get() == this; });
    for (auto it = below == stack.rend() ? stack.rbegin() : below + 1; it != stack.rend(); ++it) {
        // Controllers of other kinds can be on the stack too; the cast gives null for them and
        // they are passed over.
        auto* controller = dynamic_cast<BaseViewController*>(it->get());
        if (controller && controller->screen() && controller->screen()->id == screenId) {
            navigation->popToViewController(controller, true);
            return;
        }
    }
    navigation->popToRootViewControllerAnimated(true);
}

// Without a navigation controller the screen counts as gone. For a stack of A, this, B the answer
// is false because this is second from the top; for A, this it is false because it is still
// listed; for A alone it is true.
bool BaseViewController::disappearedOnPop() const {
    UINavigationController* navigation = navigationController();
    if (!navigation) return true;
    const auto& stack = navigation->viewControllers();
    if (stack.size() >= 2 && stack[stack.size() - 2].get() == this) return false;
    return std::none_of(stack.begin(), stack.end(), [this](const UIViewControllerPtr& c) { return c.get() == this; });
}

bool BaseViewController::isInNavigationStack(const UIViewController* controller) const {
    // The stack searched belongs to the screen on display, which need not be the one this
    // controller is on. With nothing on display, or no navigation controller there, the answer is
    // false.
    UIViewControllerPtr current = QuorAppDelegate::ApplicationDelegate()->currentViewController();
    UINavigationController* navigation = current ? current->navigationController() : nullptr;
    if (!navigation) return false;
    const auto& stack = navigation->viewControllers();
    return std::any_of(stack.begin(), stack.end(), [controller](const UIViewControllerPtr& c) { return c.get() == controller; });
}

// ----- Busy indicator -----

void BaseViewController::requestStarted(const std::shared_ptr<BridgeRequest>&) { busy_.start(*this); }

void BaseViewController::requestCompleted(const std::shared_ptr<BridgeResponse>& response) {
    busy_.end();
    // A transport error is raised once the count is down, and caught here: nothing above a
    // bridge completion would catch it. The person reads its reason; the screen stays usable.
    showRaisedError(response ? response->error : std::nullopt);
}

void BaseViewController::forceHideHud() { busy_.endAll(); }

// ----- Popovers and popups -----

void BaseViewController::showPopupController(const UIViewControllerPtr& controller, CGSize contentSize,
                                             unsigned arrowDirection, UIView* fromView, bool doneButton, std::int32_t tint,
                                             bool border) {
    // Anything still open is closed first, so the new popover does not end up over an old one.
    dismissPopup();
    std::weak_ptr<BaseViewController> weak = baseSelf();
    // The popover keeps this callback, so it captures the screen weakly; a strong capture would
    // let an open popover keep the screen alive.
    PopoverControllerPtr popover = popups_->makePopover(controller, doneButton, [weak](PopoverController& tapped) {
        if (auto self = weak.lock()) self->closebuttonClicked(tapped);
    });
    popover->setBorder(border);
    popover->setContentSize(contentSize);
    popover->setArrowDirection(arrowDirection);
    popover->setTint(tint);
    // A popover with an anchor view returns here and gets no placement callback; the one below is
    // only for popovers centred over the screen.
    if (fromView) {
        popover->presentPopoverFromView(fromView);
        return;
    }
    popover->presentPopoverFromPoint(popoverPointOverScreen());
    // A turn centres it again over the turned screen.
    popover->setPlacementOnTurn([weak, contentSize]() -> std::optional<PopoverController::Placement> {
        auto self = weak.lock();
        if (!self) return std::nullopt;
        return PopoverController::Placement{self->popoverPointOverScreen(), contentSize};
    });
}

CGPoint BaseViewController::popoverPointOverScreen() {
    // This screen may itself sit in a popup (the filter screen's form).
    UIView* container = view()->superview();
    // A view's centre is given in its superview's coordinates, so the superview does the
    // converting, and nullptr stands for the window. A view 400 wide starting at x 300 in a
    // container at the window's left edge has its centre at 500, which gives the point 500, 20.
    const CGPoint centre = container ? container->convertPointToView(view()->center(), nullptr) : view()->center();
    return CGPoint{centre.x, 20};
}

void BaseViewController::showSimplePopupcontroller(const UIViewControllerPtr& controller, CGSize contentSize,
                                                   CGPoint fromPoint, bool withBorder) {
    popups_->makePopup(controller, contentSize, withBorder)->presentPopoverFromPoint(fromPoint);
}

void BaseViewController::dismissPopup() { popups_->dismiss(); }

// ----- Forms -----

void BaseViewController::ShowDetail(const Value& object, const Class<DetailForm>& detailType,
                                    const std::optional<std::string>& title, bool push) {
    // The class is chosen at run time, and the result may be null, in which case nothing is shown.
    std::shared_ptr<DetailForm> form = ScreenData::instantiate(detailType);
    if (!form) return;
    // DetailForm is not itself a view controller type, so the same object is cast across to one.
    // Both pointers share ownership of it.
    auto formController = std::dynamic_pointer_cast<UIViewController>(form);
    if (!formController) {
        MessageHelper::ShowMessage("Not a form: " + detailType.name(), true);
        return;
    }
    std::weak_ptr<BaseViewController> weak = baseSelf();
    // The callback holds the form strongly because nothing else here owns it while the lookups are
    // out, but holds the screen weakly so that waiting does not keep a closed screen alive.
    form->fetchLookups([weak, form, formController, object, title, push] {
        // The screen may have gone while the lookups were out.
        const BaseViewControllerPtr self = weak.lock();
        if (!self) return;
        // Failures while building the form tree are caught here and shown as a message, and the
        // half-built form is never presented.
        try {
            form->createForm(title);
        } catch (...) {
            MessageHelper::ShowMessage(reasonOf(std::current_exception()), true);
            return;
        }
        self->presentForm(form, formController, object, push);
    });
}

// Called once the form's tree is built, since loadData fills that tree. The caller and
// lastDetailViewController are set before the row goes in and before the form is shown.
void BaseViewController::presentForm(const std::shared_ptr<DetailForm>& form, const UIViewControllerPtr& formController,
                                     const Value& object, bool push) {
    if (auto formScreen = std::dynamic_pointer_cast<BaseViewController>(formController))
        formScreen->setCallingViewController(self());
    if (dataController_) dataController_->setLastDetailViewController(form);
    // A Nil object means there is no row to edit, so the form opens as createForm left it.
    if (!object.isNil()) form->loadData(object);
    if (push || !DeviceHelper::isIPAD()) {
        if (UINavigationController* navigation = navigationController()) navigation->pushViewController(formController, true);
        return;
    }
    showPopupController(formController, form->popupContentSize(), PopoverArrowDirectionNone, nullptr, true);
    // On the turned pad the form stands and measures as it would had it opened there (the
    // preferences are lower in landscape).
    if (PopoverControllerPtr popover = popups_->popover()) {
        std::weak_ptr<BaseViewController> weak = baseSelf();
        // The form is held weakly so that the stored callback does not keep it alive; once it or
        // the screen is gone, no placement is given.
        std::weak_ptr<DetailForm> weakForm = form;
        popover->setPlacementOnTurn([weak, weakForm]() -> std::optional<PopoverController::Placement> {
            auto self = weak.lock();
            auto shown = weakForm.lock();
            if (!self || !shown) return std::nullopt;
            return PopoverController::Placement{self->popoverPointOverScreen(), shown->popupContentSize()};
        });
    }
}

// ----- File dialogs -----

void BaseViewController::showFileBrowser(bool saveDialog, const std::string& defaultFileName, const std::string& type,
                                         const std::string& startupdir, const std::string& title,
                                         std::weak_ptr<FileBrowserProtocol> delegate) {
    launchFileBrowser(FileTree::Remote, saveDialog, defaultFileName, type, startupdir, title, std::move(delegate));
}

void BaseViewController::showLocalFileBrowser(bool saveDialog, const std::string& defaultFileName, const std::string& type,
                                              const std::string& startupdir, const std::string& title,
                                              std::weak_ptr<FileBrowserProtocol> delegate) {
    launchFileBrowser(FileTree::Local, saveDialog, defaultFileName, type, startupdir, title, std::move(delegate));
}

void BaseViewController::showCloudFileBrowser(bool saveDialog, const std::string& defaultFileName, const std::string& type,
                                              const std::string& startupdir, const std::string& title,
                                              std::weak_ptr<FileBrowserProtocol> delegate) {
    launchFileBrowser(FileTree::Cloud, saveDialog, defaultFileName, type, startupdir, title, std::move(delegate));
}

void BaseViewController::launchFileBrowser(FileTree tree, bool saveDialog, const std::string& defaultFileName,
                                           const std::string& type, const std::string& startupdir, const std::string& title,
                                           std::weak_ptr<FileBrowserProtocol> delegate) {
    // A reference to the field itself, so the assignment further down replaces the cached dialog.
    // Opening a local dialog after a remote one therefore drops the remote one from the cache,
    // while the cloud dialog has its own slot and is unaffected.
    std::shared_ptr<FileDialogSlot>& slot = tree == FileTree::Cloud ? cloudFileDialog_ : fileDialog_;
    // The remote and local dialogs share a slot; each shows its own tree only.
    const bool reusable = slot && slot->tree == tree && slot->dialog->saveDialog() == saveDialog && slot->dialog->type() == type;
    if (!reusable) {
        UIStoryboardPtr board;
        if (tree == FileTree::Remote) {
            board = storyboard();
        } else if (UIViewControllerPtr current = QuorAppDelegate::ApplicationDelegate()->currentViewController()) {
            // Local and cloud dialogs take the storyboard of the first controller on the displayed
            // screen's stack, while the remote dialog uses this screen's own. Whichever comes up
            // empty falls back to the main storyboard.
            UINavigationController* navigation = current->navigationController();
            if (navigation && !navigation->viewControllers().empty()) board = navigation->viewControllers().front()->storyboard();
        }
        if (!board) board = UIStoryboard::mainStoryboard();
        UIViewControllerPtr made;
        try {
            made = board->instantiateViewControllerWithIdentifier("FileBrowserViewController");
        } catch (const NSException& exception) {
            MessageHelper::ShowException(exception);
            return;
        }
        auto browser = std::dynamic_pointer_cast<BaseViewController>(made);
        // The scene has to be both a screen and a file dialog. Both casts are checked before use,
        // so a storyboard with another class there ends in a message.
        auto* dialog = dynamic_cast<FileBrowserDialog*>(made.get());
        if (!browser || !dialog) {
            MessageHelper::ShowMessage("Not a file dialog: FileBrowserViewController", true);
            return;
        }
        const char* screenId = tree == FileTree::Remote ? SCREEN_REMOTE_FILE_BROWSER
                               : tree == FileTree::Local ? SCREEN_FILE_BROWSER
                                                         : SCREEN_CLOUD_FILE_BROWSER_ID;
        BridgeScreenDataPtr browserScreen = BridgeScreenFactory::GetScreen(screenId, nullptr);
        browserScreen->title = title;
        // The description must be in place before the browser's view loads, because loadView
        // builds its data controller and toolbars from it.
        browser->setScreen(browserScreen);
        dialog->setSaveDialog(saveDialog);
        dialog->setDefaultFileName(defaultFileName);
        dialog->setType(type);
        dialog->setStartupDir(startupdir);
        // The slot is filled only after each step above has worked, so a failed attempt leaves the
        // earlier cached dialog where it was.
        slot = std::make_shared<FileDialogSlot>(FileDialogSlot{tree, browser, dialog, nullptr});
    }
    // Set on each launch, also for a reused dialog, because this caller may want the answer sent
    // to a different delegate than the last one.
    slot->dialog->setFileBrowserDelegate(std::move(delegate));

    if (!DeviceHelper::isIPAD()) {
        UINavigationController* navigation = navigationController();
        if (!navigation) return;
        const auto& stack = navigation->viewControllers();
        // A navigation controller does not accept a controller that is already on its stack, so a
        // cached dialog still there is popped back to instead of pushed again.
        if (std::find(stack.begin(), stack.end(), slot->browser) != stack.end()) navigation->popToViewController(slot->browser.get(), true);
        else navigation->pushViewController(slot->browser, true);
        return;
    }
    // The wrapper is made once and kept in the slot, so showing the dialog again does not put the
    // browser into a second navigation controller.
    if (!slot->navigation) slot->navigation = std::make_shared<UINavigationController>(slot->browser);
    showSimplePopupcontroller(slot->navigation, CGSize{400, 800}, CGPoint{0, 0}, true);
}

// ----- Saving -----

void BaseViewController::saveFile(const std::string& path, const Bytes& data, bool iCloud, bool viewOption,
                                  std::weak_ptr<UIAlertViewDelegate> delegate, std::function<void()> completionHandler) {
    // For a cloud save the path argument is used as the document's name, and both the result and
    // the completion are handled in saveDataToCloud.
    if (iCloud) {
        saveDataToCloud(data, path, viewOption, std::move(delegate), std::move(completionHandler));
        return;
    }
    NSError error;
    // The write is atomic, so a failure part way does not leave a partly written file at the path.
    if (!NSFileManager::defaultManager().writeData(path, data, true, &error)) {
        // Told as the documents folder's other file errors are: by the error's reason.
        showRaisedError(error);
        return;
    }
    announceSave(savedLocallyAlertTag, viewOption, std::move(delegate));
}

void BaseViewController::saveFile(const std::string& path, const Bytes& data, bool iCloud, std::function<void()> completionHandler) {
    saveFile(path, data, iCloud, true, dataController_, std::move(completionHandler));
}

void BaseViewController::saveDataToCloud(const Bytes& data, const std::string& fileName, bool viewOption,
                                         std::weak_ptr<UIAlertViewDelegate> delegate, std::function<void()> completionHandler) {
    // The store class is looked up by name, so this code depends only on the CloudDocumentSaving
    // interface. When no store can be made, the completion still runs, so a caller waiting on it
    // is not left hanging.
    auto store = ScreenData::instantiate(Class<CloudDocumentSaving>::named("CloudDocumentStore"));
    if (!store) {
        if (completionHandler) completionHandler();
        return;
    }
    store->saveAndCloseDocumentWithName(
        fileName, data, [viewOption, delegate = std::move(delegate), completionHandler = std::move(completionHandler)](
                            const std::optional<NSError>& error) {
            // Runs first and for both outcomes, so the completion by itself does not tell the
            // caller whether the save worked.
            if (completionHandler) completionHandler();
            if (error) MessageHelper::ShowError(error);
            else announceSave(savedToCloudAlertTag, viewOption, delegate);
        });
}

// ----- Other -----

bool BaseViewController::isButtonInTopBar(const UIView& button) {
    UINavigationController* navigation = navigationController();
    // Expresses the navigation bar's origin in the button's own coordinates, so the y value is the
    // distance between them, negative when the button is lower. A button 7 points below the bar's
    // top gives -7 and counts as in the bar; one 700 points down gives -700 and does not.
    const CGRect converted = button.convertRectFromView(view()->bounds(), navigation ? navigation->navigationBar() : nullptr);
    return std::fabs(converted.origin.y) < 50;
}

void BaseViewController::cloudStoreLoaded() {
    // The cast gives null both for a missing data controller and for one that does not implement
    // CloudStoreProtocol, so either case is passed over quietly.
    if (auto listener = std::dynamic_pointer_cast<CloudStoreProtocol>(dataController_)) listener->cloudStoreLoaded();
}

void BaseViewController::cloudStoreUnloaded() {
    if (auto listener = std::dynamic_pointer_cast<CloudStoreProtocol>(dataController_)) listener->cloudStoreUnloaded();
}

void BaseViewController::mailComposeControllerDidFinishWithResult(MFMailComposeViewController& controller, MFMailComposeResult,
                                                                  const std::optional<NSError>&) {
    // The composer is closed whatever the outcome; neither the result nor the error is looked at.
    controller.dismissViewControllerAnimated(true);
}
