#include "screens/GeneralCloudFileBrowserController.h"

#include "screens/MainCollectionViewController.h"
#include "toolkit/QuorPreviewController.h"

void GeneralCloudFileBrowserController::tapOnDisclosure(std::uint64_t row) {
    const std::string name = nameAt(row);
    auto grid = gridScreen();
    if (name.empty() || !grid) return;
    QuorPreviewController::createPreviewController(name, true, grid);
}
