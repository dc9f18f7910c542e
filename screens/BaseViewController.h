#pragma once

// The base of every screen's view controller: it turns the screen's description into a live
// screen. Given its ScreenData and Parent node before its view loads, it makes the data
// controller the description names and the toolbars, hands each child screen its node on a
// segue, counts the screen's outstanding bridge calls behind one busy indicator, shows
// popovers and popups, opens add and edit forms, launches the file dialogs, saves files
// locally or to the cloud, and pops back to a screen by id. Its data controller sees it only
// as a DataControllerHost.
//
// Main queue only: the bridge caller tells a screen of its calls there too.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/OrietnationViewController.h"
#include "platform/foundation/Class.h"
#include "platform/services/MFMailComposeViewController.h"
#include "platform/ui/UIAlertView.h"
#include "screens/BaseDataController.h"
#include "screens/DataControllerHost.h"
#include "screens/KeyboardBarProtocol.h"
#include "screens/Parent.h"
#include "screens/ScreenBusyIndicator.h"
#include "screens/ScreenData.h"
#include "screens/ScreenPopups.h"
#include "screens/ToolBar.h"
#include "toolkit/QuorPreviewCaller.h"

class DetailForm;
class FileBrowserProtocol;
class UINavigationController;
class BaseViewController;
using BaseViewControllerPtr = std::shared_ptr<BaseViewController>;

class BaseViewController : public OrietnationViewController,
                           public DataControllerHost,
                           public MFMailComposeViewControllerDelegate,
                           public QuorPreviewCaller {
public:
    // The tags of the "Successfully Saved." alert that offers to open the file: a local file,
    // a cloud document.
    static constexpr std::int64_t savedLocallyAlertTag = 1000;
    static constexpr std::int64_t savedToCloudAlertTag = 1001;

    ~BaseViewController() override;
    std::string className() const override { return "BaseViewController"; }
    BaseViewControllerPtr baseSelf() { return std::static_pointer_cast<BaseViewController>(self()); }

    // ----- What the screen is -----

    // The screen's description; set before the view loads.
    const ScreenDataPtr& screen() const override { return screen_; }
    void setScreen(ScreenDataPtr screen) { screen_ = std::move(screen); }
    // The node of the screen that opened this one; it keeps the chain above alive.
    const ParentPtr& parent() const override { return parent_; }
    void setParent(ParentPtr parent) { parent_ = std::move(parent); }
    // Made from the description when the view loads.
    const BaseDataControllerPtr& dataController() const { return dataController_; }
    const ToolBarPtr& toolBar() const { return toolBar_; }
    // The toolbar made again from the screen's buttons after they changed: at once while the
    // screen is on top (the navigation controller's toolbar is that screen's), else when it
    // shows again.
    void toolbarButtonsChanged();
    // Only for a description with top buttons.
    const ToolBarPtr& toptoolBar() const { return toptoolBar_; }
    // The rows must be loaded again when the screen next appears.
    bool refresh() const override { return refresh_; }
    void setRefresh(bool refresh) { refresh_ = refresh; }
    // The screen that opened this one; not owned.
    UIViewControllerPtr callingViewController() const { return callingViewController_.lock(); }
    void setCallingViewController(const UIViewControllerPtr& controller) { callingViewController_ = controller; }
    // Set by the file preview opened from this screen; read and cleared when it reappears.
    bool popFromQuorPreview() const { return popFromQuorPreview_; }
    void setPopFromQuorPreview(bool fromPreview) override { popFromQuorPreview_ = fromPreview; }

    // ----- Life cycle -----

    // initProperties, the plain view, then setBackGround.
    void loadView() override;
    // Makes the data controller (told it belongs to this controller) and the toolbars.
    // Subclasses extend it; forms replace it with nothing.
    virtual void initProperties();
    // The theme's BackColor behind the screen.
    virtual void setBackGround();
    // Gives the fields of getTextFields the keyboard bar, when there are any.
    void viewDidLoad() override;
    // The screen's text fields and text views, in the order Previous and Next walk them.
    virtual std::vector<UIViewPtr> getTextFields() const { return {}; }
    // The bar over those fields; nullptr when the screen lists none.
    const KeyboardBarProtocolPtr& keyboardBar() const { return keyboardBar_; }
    void viewWillAppear(bool animated) override;
    // Shows the toolbar: builds its buttons the first time, shows it again when it was hidden
    // (0.75 s later when coming back from a file preview), hides it without a toolbar.
    virtual void customViewWillAppear();

    // ----- Navigation -----

    // The destination gets a node for this screen (no row), this controller as its caller and
    // the description of the child the sender's SegueRequest names (this screen's childscreen
    // for any other sender).
    void prepareForSegue(UIStoryboardSegue& segue, const Value& sender) override;
    // Pops to the nearest screen of that id on the navigation stack, looking down from the
    // top; to the first screen when it is this one's own id or on no screen of the stack.
    void poptoscreen(const std::string& screenId) override;
    // False while another screen is pushed right over this one; else whether this controller
    // has left its navigation stack.
    bool disappearedOnPop() const;
    // Whether the controller is on the navigation stack of the screen on display.
    bool isInNavigationStack(const UIViewController* controller) const override;
    void refreshView() override { refresh_ = true; }

    // ----- Busy indicator -----

    void requestStarted(const std::shared_ptr<BridgeRequest>& request) override;
    // A call that failed in transport shows its error, once, after the count went down.
    void requestCompleted(const std::shared_ptr<BridgeResponse>& response) override;
    void showHud() override { requestStarted(nullptr); }
    void hideHud() override { requestCompleted(nullptr); }
    void forceHideHud() override;
    std::uint64_t hudCount() const { return busy_.count(); }
    // The indicator while hudCount is above 0.
    const ProgressHUDPtr& HUD() const { return busy_.HUD(); }

    // ----- Popovers and popups -----

    // Closes what is open, then shows the controller in a popover (this controller its
    // delegate) pointing from the view, or with none from the view's centre at the top.
    // Arrow directions: 1 up, 2 down, 4 left, 8 right, 16 none.
    void showPopupController(const UIViewControllerPtr& controller, CGSize contentSize, unsigned arrowDirection,
                             UIView* fromView, bool doneButton, std::int32_t tint = 2, bool border = true) override;
    void showSimplePopupcontroller(const UIViewControllerPtr& controller, CGSize contentSize, CGPoint fromPoint,
                                   bool withBorder) override;
    // Closes the popover, then the popup, whichever is open.
    void dismissPopup() override;
    // The open popover and popup; each goes when it closes.
    PopoverControllerPtr popupController() const { return popups_->popover(); }
    SimplePopupViewControllerPtr simplepopupController() const { return popups_->popup(); }
    // The done button of a popover shown here was tapped; the popover closes next.
    virtual void closebuttonClicked(PopoverController& popover) {}

    // ----- Forms -----

    // Opens the add or edit form of that class: once the lists it asks the bridge for have
    // come (the screen busy meanwhile), the form's tree is built, then the row (when there is
    // one) goes into it and it is pushed (iPhone, or when asked) or shown in a popover with a
    // done button. The form becomes the data controller's lastDetailViewController. A form
    // that cannot be built shows its error instead.
    void ShowDetail(const Value& object, const Class<DetailForm>& detailType, const std::optional<std::string>& title,
                    bool push = false) override;

    // ----- File dialogs -----

    // The dialog over the bridge host's files, the documents folder, the cloud documents: a
    // dialog made earlier for the same tree, mode and type is shown again, else a new one of
    // the "FileBrowserViewController" scene. Pushed on iPhone, a 400 x 800 popup elsewhere.
    void showFileBrowser(bool saveDialog, const std::string& defaultFileName, const std::string& type,
                         const std::string& startupdir, const std::string& title,
                         std::weak_ptr<FileBrowserProtocol> delegate) override;
    void showLocalFileBrowser(bool saveDialog, const std::string& defaultFileName, const std::string& type,
                              const std::string& startupdir, const std::string& title,
                              std::weak_ptr<FileBrowserProtocol> delegate) override;
    void showCloudFileBrowser(bool saveDialog, const std::string& defaultFileName, const std::string& type,
                              const std::string& startupdir, const std::string& title,
                              std::weak_ptr<FileBrowserProtocol> delegate) override;

    // ----- Saving -----

    // To the cloud documents (the name), or atomically to the path. A save that worked says
    // "Successfully Saved.": with `viewOption`, an alert offering "Open" to the delegate
    // (tag savedLocallyAlertTag or savedToCloudAlertTag); one that failed shows its error.
    // The completion runs after a cloud save only, before its alert.
    void saveFile(const std::string& path, const Bytes& data, bool iCloud, bool viewOption,
                  std::weak_ptr<UIAlertViewDelegate> delegate, std::function<void()> completionHandler) override;
    // Offering "Open", with the data controller as the alert's delegate.
    void saveFile(const std::string& path, const Bytes& data, bool iCloud, std::function<void()> completionHandler);
    void saveDataToCloud(const Bytes& data, const std::string& fileName, bool viewOption,
                         std::weak_ptr<UIAlertViewDelegate> delegate, std::function<void()> completionHandler);

    // ----- Other -----

    // Whether the view sits in the navigation bar (the top toolbar) rather than the bottom.
    bool isButtonInTopBar(const UIView& view) override;
    // Forwarded to the data controller when it listens.
    void cloudStoreLoaded();
    void cloudStoreUnloaded();
    void mailComposeControllerDidFinishWithResult(MFMailComposeViewController& controller, MFMailComposeResult result,
                                                  const std::optional<NSError>& error) override;

protected:
    // A node for a child of this screen: this screen, its node above, its data controller and
    // the row selected here (Nil for none).
    ParentPtr nodeForChild(Value data) const;

private:
    struct FileDialogSlot;
    enum class FileTree { Remote, Local, Cloud };
    void launchFileBrowser(FileTree tree, bool saveDialog, const std::string& defaultFileName, const std::string& type,
                           const std::string& startupdir, const std::string& title,
                           std::weak_ptr<FileBrowserProtocol> delegate);
    void presentForm(const std::shared_ptr<DetailForm>& form, const UIViewControllerPtr& formController, const Value& object,
                     bool push);
    void showToolbarAgain();
    // Where a popover shown without an anchor stands: centred over this screen, at the top.
    CGPoint popoverPointOverScreen();

    ScreenDataPtr screen_;
    ParentPtr parent_;
    BaseDataControllerPtr dataController_;
    ToolBarPtr toolBar_;
    KeyboardBarProtocolPtr keyboardBar_;
    ToolBarPtr toptoolBar_;
    ScreenBusyIndicator busy_;
    bool refresh_ = false;
    // Shared only so that the boxes can tell it when they close.
    std::shared_ptr<ScreenPopups> popups_ = std::make_shared<ScreenPopups>();
    std::weak_ptr<UIViewController> callingViewController_;
    bool popFromQuorPreview_ = false;
    // The dialog of the bridge host's and the local files, and the cloud's.
    std::shared_ptr<FileDialogSlot> fileDialog_;
    std::shared_ptr<FileDialogSlot> cloudFileDialog_;
};
