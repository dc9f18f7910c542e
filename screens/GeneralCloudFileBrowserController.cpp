/*
 * Opens a preview of the tapped row's file by name, and does nothing when the name is empty or no
 * grid screen hosts the row.
 */
#include "screens/GeneralCloudFileBrowserController.h"

#include "platform/ui/UIViewController.h"
#include "toolkit/QuorPreviewController.h"

void GeneralCloudFileBrowserController::tapOnDisclosure(std::uint64_t row) {
    const std::string name = nameAt(row);
    // Previewed from the grid screen only.
    auto source = mainGridViewController() ? viewController() : nullptr;
    if (name.empty() || !source) return;
    QuorPreviewController::createPreviewController(name, true, source);
}
