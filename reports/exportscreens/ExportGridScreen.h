#pragma once

// The grid screen an export belongs to, as the export controller uses it: where the menu,
// the save dialog, the busy indicator and the saved-file alert show. An adapter over the
// screen framework's grid screen implements it, holding the screen without owning it; the
// export controller keeps the adapter.
//
// Main queue only.

#include <functional>
#include <memory>
#include <string>

#include "foundation/FileInfo.h"
#include "platform/foundation/Value.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIViewController.h"

class ExportMenu;

class ExportGridScreen {
public:
    virtual ~ExportGridScreen() = default;

    // The screen itself: the mail composer and the file preview are opened from it, and the
    // PDF takes its theme.
    virtual UIViewControllerPtr exportViewController() = 0;

    // Shows the menu: in a popup of the menu's popupContentSize from (0, 0) with a border on a
    // tablet, pushed on the grid's navigation controller on a phone. `chosen` is told the row
    // the user picked.
    virtual void showExportMenu(const ExportMenu& menu, std::function<void(std::size_t row)> chosen) = 0;
    // Closes the screen's popup.
    virtual void dismissPopup() = 0;

    // The save dialog over the documents folder, or over the cloud documents, offering
    // `defaultFileName` for files of `type` under the window title. Once the user confirmed a
    // name the dialog closes and `completed` gets the file (its fullName the local path, its
    // name the cloud document's name).
    virtual void showFileBrowser(bool cloud, const std::string& defaultFileName, const std::string& type,
                                 const std::string& title, std::function<void(const FileInfoPtr& file)> completed) = 0;

    // Writes the bytes atomically to the path (or as the cloud document of that name), then
    // says "Successfully Saved." in an alert offering "Open" to the delegate (tag 1000, or
    // 1001 for the cloud), or shows why it failed. The completion runs after a cloud save,
    // before its alert.
    virtual void saveFile(const std::string& name, const Bytes& data, bool iCloud,
                          std::weak_ptr<UIAlertViewDelegate> delegate, std::function<void()> completionHandler) = 0;

    // Shows the busy indicator of the screen on top of the grid's navigation stack and
    // answers what hides it again; an empty function when that screen has none.
    virtual std::function<void()> showHud() = 0;
};
