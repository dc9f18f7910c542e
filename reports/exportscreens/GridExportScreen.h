#pragma once

// The export's view of a grid screen: the menu, the save dialog, the save and the busy
// indicator go through the screen itself (what it offers its data controller, and its
// navigation stack), held weakly so that an export never keeps a closed screen alive. The save
// dialog tells this object which file was chosen.
//
// Main queue only.

#include <functional>
#include <memory>
#include <string>

#include "reports/exportscreens/ExportGridScreen.h"
#include "screens/FileBrowserProtocol.h"

class DataControllerHost;

class GridExportScreen final : public ExportGridScreen,
                               public FileBrowserProtocol,
                               public std::enable_shared_from_this<GridExportScreen> {
public:
    // The grid screen as a view controller and as its data controller's host: one object.
    GridExportScreen(std::weak_ptr<UIViewController> screen, std::weak_ptr<DataControllerHost> grid)
        : screen_(std::move(screen)), grid_(std::move(grid)) {}

    UIViewControllerPtr exportViewController() override;
    // A chooser of the menu's rows on the "List Image Selector" screen titled with the menu's
    // title: in a bordered popup on a tablet, pushed on the grid's navigation stack on a phone.
    void showExportMenu(const ExportMenu& menu, std::function<void(std::size_t row)> chosen) override;
    void dismissPopup() override;
    void showFileBrowser(bool cloud, const std::string& defaultFileName, const std::string& type, const std::string& title,
                         std::function<void(const FileInfoPtr& file)> completed) override;
    void saveFile(const std::string& name, const Bytes& data, bool iCloud, std::weak_ptr<UIAlertViewDelegate> delegate,
                  std::function<void()> completionHandler) override;
    // The indicator of the top screen of the grid's navigation stack, when that screen has one.
    std::function<void()> showHud() override;

    // The save dialog's answer, handed to whoever opened it.
    void fileBrowseCompleted(const FileInfoPtr& file, FileBrowserDialog& sender) override;
    // Closes the save dialog once a name is confirmed: its popup on a tablet; on a phone back
    // to the grid, past every folder level the user opened.
    bool dismissFileBrowserPopup(FileBrowserDialog& sender) override;

private:
    std::weak_ptr<UIViewController> screen_;
    std::weak_ptr<DataControllerHost> grid_;
    std::function<void(const FileInfoPtr& file)> fileChosen_;
};
