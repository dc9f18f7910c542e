/*
 * Turns what an export asks for into calls on the grid screen, locking the weak references at each
 * use, so that a request for a closed screen comes to nothing. The menu answers through the
 * callback it is given. The save dialog answers through shared state: showFileBrowser stores the
 * handler in fileChosen_ and passes this object as the delegate, then fileBrowseCompleted takes
 * the handler out and runs it. The object must already be owned by a shared_ptr when the dialog
 * opens.
 */
#include "reports/exportscreens/GridExportScreen.h"

#include "foundation/DeviceHelper.h"
#include "foundation/QuorAppDelegate.h"
#include "platform/ui/UINavigationController.h"
#include "reports/exportscreens/ExportMenu.h"
#include "screens/DataControllerHost.h"
#include "screens/HudProtocol.h"
#include "screens/ListSelectViewController.h"
#include "screens/ScreenConstants.h"
#include "screens/ScreenData.h"

UIViewControllerPtr GridExportScreen::exportViewController() { return screen_.lock(); }

void GridExportScreen::showExportMenu(const ExportMenu& menu, std::function<void(std::size_t row)> chosen) {
    auto grid = grid_.lock();
    auto screen = screen_.lock();
    if (!grid || !screen) return;
    Array texts;
    std::vector<std::string> images;
    for (const ExportMenuRow& row : menu.rows()) {
        texts.push_back(Value(row.text));
        images.push_back(row.image);
    }
    auto list = ListSelectViewController::initWithRows(std::move(texts), [chosen = std::move(chosen)](const Value&, std::int64_t index) {
        // A negative index is no row: cast to size_t, -1 would become the largest value instead of
        // being ignored.
        if (index >= 0) chosen(static_cast<std::size_t>(index));
    });
    // The registry answers a fresh record, so the title set here is this menu's alone.
    if (auto screen = QuorAppDelegate::ApplicationDelegate()->GetScreen(SCREEN_LIST_IMAGE_SELECTOR, nullptr)) {
        screen->title = menu.title();
        // The record moved away is the inner screen; the grid's view controller of the same name,
        // declared above, is still needed for the push below.
        list->setScreen(std::move(screen));
    }
    list->images = std::move(images);
    if (DeviceHelper::isIPAD()) {
        grid->showSimplePopupcontroller(std::make_shared<UINavigationController>(list), menu.popupContentSize(), CGPointZero, true);
    } else if (UINavigationController* navigation = screen->navigationController()) {
        navigation->pushViewController(list, true);
    }
}

void GridExportScreen::dismissPopup() {
    if (auto grid = grid_.lock()) grid->dismissPopup();
}

void GridExportScreen::showFileBrowser(bool cloud, const std::string& defaultFileName, const std::string& type,
                                       const std::string& title, std::function<void(const FileInfoPtr& file)> completed) {
    auto grid = grid_.lock();
    if (!grid) return;
    // A dialog left without an answer keeps its handler here until the next opening replaces it.
    fileChosen_ = std::move(completed);
    std::weak_ptr<FileBrowserProtocol> delegate = std::static_pointer_cast<FileBrowserProtocol>(shared_from_this());
    if (cloud)
        grid->showCloudFileBrowser(true, defaultFileName, type, "", title, delegate);
    else
        grid->showLocalFileBrowser(true, defaultFileName, type, "", title, delegate);
}

void GridExportScreen::fileBrowseCompleted(const FileInfoPtr& file, FileBrowserDialog&) {
    // One answer per opening: a dialog shown again later gets a new handler.
    auto chosen = std::move(fileChosen_);
    // A moved-from std::function has unspecified content, so it is emptied by hand. Doing so
    // before the call keeps a new handler that chosen may store by opening another dialog.
    fileChosen_ = nullptr;
    if (chosen && file) chosen(file);
}

bool GridExportScreen::dismissFileBrowserPopup(FileBrowserDialog&) {
    auto grid = grid_.lock();
    auto screen = screen_.lock();
    if (!grid || !screen) return true;
    if (DeviceHelper::isIPAD()) grid->dismissPopup();
    else if (UINavigationController* navigation = screen->navigationController()) navigation->popToViewController(screen.get(), true);
    return true;
}

void GridExportScreen::saveFile(const std::string& name, const Bytes& data, bool iCloud,
                                std::weak_ptr<UIAlertViewDelegate> delegate, std::function<void()> completionHandler) {
    if (auto grid = grid_.lock()) grid->saveFile(name, data, iCloud, true, std::move(delegate), std::move(completionHandler));
}

std::function<void()> GridExportScreen::showHud() {
    auto screen = screen_.lock();
    UINavigationController* navigation = screen ? screen->navigationController() : nullptr;
    UIViewControllerPtr top = navigation && !navigation->viewControllers().empty() ? navigation->viewControllers().back() : screen;
    auto hud = std::dynamic_pointer_cast<HudProtocol>(top);
    if (!hud) return {};
    hud->showHud();
    // Remembers the screen that was on top at this moment, so the indicator is hidden where it was
    // shown even if another screen has been pushed since.
    return [weak = std::weak_ptr<HudProtocol>(hud)] {
        if (auto shown = weak.lock()) shown->hideHud();
    };
}
