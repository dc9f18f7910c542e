#pragma once

// What a data controller may ask of the screen that shows its rows: to be the delegate of its
// bridge calls (the screen's busy indicator counts them) and the indicator for work of its
// own; what the screen is (its description, the node that led to it, whether it is marked to
// load again); to load again, to open a form, a file dialog or a popover, to close what it
// shows, and to go back down its navigation stack to a screen. Every screen's view controller
// is one; a grid screen offers more (GridViewControllerProtocol). Segues and the navigation
// stack are the platform view controller's, which the data controller also holds.
//
// What only some screens can be asked is a small role of its own. A screen shared by data
// controllers of several kinds offers its role here (the list chooser, the file dialog); a
// module's screen made for one data controller hands its role to that data controller as it
// makes it. So no data controller needs to know its screen's class.
//
// Main queue only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bridge/BridgeCallerProtocol.h"
#include "platform/foundation/Class.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/CGGeometry.h"
#include "screens/HudProtocol.h"
#include "screens/Parent.h"
#include "screens/ScreenData.h"

class DetailForm;
class FileBrowserDialog;
class FileBrowserProtocol;
class ListChoices;
class UIAlertViewDelegate;
class UIView;
class UIViewController;

class DataControllerHost : public BridgeCallerProtocol, public HudProtocol {
public:
    // ----- What the screen is -----

    virtual const std::shared_ptr<ScreenData>& screen() const = 0;
    // The node of the screen that opened this one; nullptr at the first screen.
    virtual const std::shared_ptr<Parent>& parent() const = 0;
    // The rows must be loaded again when the screen next appears.
    virtual bool refresh() const = 0;

    // ----- What it may be asked -----

    // Marks the screen to load again (a grid loads at once).
    virtual void refreshView() = 0;
    // The add or edit form of that class, with the object in it when there is one.
    virtual void ShowDetail(const Value& object, const Class<DetailForm>& detailType, const std::optional<std::string>& title,
                            bool push = false) = 0;
    // The dialogs over the bridge host's files, the documents folder and the cloud documents.
    virtual void showFileBrowser(bool saveDialog, const std::string& defaultFileName, const std::string& type,
                                 const std::string& startupdir, const std::string& title,
                                 std::weak_ptr<FileBrowserProtocol> delegate) = 0;
    virtual void showLocalFileBrowser(bool saveDialog, const std::string& defaultFileName, const std::string& type,
                                      const std::string& startupdir, const std::string& title,
                                      std::weak_ptr<FileBrowserProtocol> delegate) = 0;
    virtual void showCloudFileBrowser(bool saveDialog, const std::string& defaultFileName, const std::string& type,
                                      const std::string& startupdir, const std::string& title,
                                      std::weak_ptr<FileBrowserProtocol> delegate) = 0;
    // The data to the cloud documents (the name) or to the path; with `viewOption`, the
    // "Successfully Saved." alert offers "Open" to the delegate.
    virtual void saveFile(const std::string& path, const Bytes& data, bool iCloud, bool viewOption,
                          std::weak_ptr<UIAlertViewDelegate> delegate, std::function<void()> completionHandler) = 0;
    // The controller in a popover; arrow directions: 1 up, 2 down, 4 left, 8 right, 16 none.
    virtual void showPopupController(const std::shared_ptr<UIViewController>& controller, CGSize contentSize,
                                     unsigned arrowDirection, UIView* fromView, bool doneButton, std::int32_t tint = 2,
                                     bool border = true) = 0;
    // The controller in a popup from the point, framed or not.
    virtual void showSimplePopupcontroller(const std::shared_ptr<UIViewController>& controller, CGSize contentSize,
                                           CGPoint fromPoint, bool withBorder) = 0;
    // Closes the popover, then the popup, whichever is open.
    virtual void dismissPopup() = 0;
    // Whether the view sits in the navigation bar rather than the bottom toolbar.
    virtual bool isButtonInTopBar(const UIView& view) = 0;
    // Pops to the nearest screen of that id below this one; to the first screen for its own id
    // or one that is not on the stack.
    virtual void poptoscreen(const std::string& screenId) = 0;
    // Whether the controller is on the navigation stack of the screen on display.
    virtual bool isInNavigationStack(const UIViewController* controller) const = 0;

    // ----- What a shared screen offers -----

    // The choices a list chooser was given; nullptr on any other screen.
    virtual std::shared_ptr<ListChoices> listChoices() { return nullptr; }
    // The file dialog as its launcher set it up; nullptr on any other screen.
    virtual std::shared_ptr<FileBrowserDialog> fileBrowserDialog() { return nullptr; }
};
