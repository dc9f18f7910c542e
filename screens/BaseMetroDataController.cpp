/*
 * Turns the ids in the hosted screen's childScreens into rows and filters those rows by text,
 * leaving them untouched when there is no host, screen or id.
 */
#include "screens/BaseMetroDataController.h"

#include "platform/ui/UIViewController.h"

void BaseMetroDataController::loadData(const ParentPtr& parent) {
    auto controller = host();
    ScreenDataPtr screen = controller ? controller->screen() : nullptr;
    if (screen && !screen->childScreens.empty()) replaceRows(buildContentMenu(screen->childScreens, parent));
}

void BaseMetroDataController::searchData(const std::string& text) {
    // An empty text ends the search.
    if (text.empty()) TableDataController::searchData(text);
    else filterRows(getMenuSearchBlock(text));
}
