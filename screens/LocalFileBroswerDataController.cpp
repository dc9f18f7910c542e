#include "screens/LocalFileBroswerDataController.h"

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
    // Open mode, no delegate, no name: the browser's own further level.
    grid->openFileBrowserLevel(SCREEN_GENERAL_LOCAL_FILE_BROWSER_ID, file->name(), nullptr);
}
