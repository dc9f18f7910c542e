#include "screens/LocalFileBroswerDataController.h"

#include "screens/FileBrowserViewController.h"
#include "screens/ScreenConstants.h"
#include "toolkit/QuorPreviewController.h"

void LocalFileBroswerDataController::tapOnDisclosure(std::uint64_t) {
    FileInfoPtr file = selectedFile();
    // The first level is a plain grid screen: the browser is opened like any other screen.
    auto grid = mainGridViewController();
    auto source = viewController();
    if (!file || !grid || !source) return;
    if (!file->isDir()) {
        QuorPreviewController::createPreviewController(file->fullName(), false, source);
        return;
    }
    FileBrowserViewController::pushLevel(*source, grid->createParent(), SCREEN_GENERAL_LOCAL_FILE_BROWSER_ID,
                                         [&](FileBrowserViewController& level) { level.setTitle(file->name()); });
}
