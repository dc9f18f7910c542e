/*
 * Turns a screen id into a freshly filled BridgeScreenData. GetScreen first sets what any id
 * receives, then sorts the id into the remote, local or cloud file browser and fills in title,
 * data controller, row views and buttons for that kind. Only the remote browser names a bridge
 * service; the others leave bridgeMethod empty.
 */
#include "screens/BridgeScreenFactory.h"


#include "foundation/LocalizedStrings.h"
#include "screens/ScreenConstants.h"

BridgeScreenDataPtr BridgeScreenFactory::GetScreen(const std::string& screenId, const ParentPtr& parent) {
    auto screen = std::make_shared<BridgeScreenData>();
    // Without a parent, or with a parent that has no screen, application keeps its default value.
    if (ScreenDataPtr parentScreen = parent ? parent->screen() : nullptr) screen->application = parentScreen->application;
    screen->id = screenId;

    const bool local = screenId == SCREEN_FILE_BROWSER || screenId == SCREEN_GENERAL_LOCAL_FILE_BROWSER_ID;
    const bool cloud = screenId == SCREEN_CLOUD_FILE_BROWSER_ID || screenId == SCREEN_GENERAL_CLOUD_FILE_BROWSER_ID;
    if (screenId == SCREEN_REMOTE_FILE_BROWSER) {
        screen->title = LocalizedStrings::FileBrowser();
        screen->dataController = Class<BaseDataController>::named("RemoteFileBrowserDataController");
        screen->rowView = rowViewClass("ListSelectRowViewController");
        screen->buttonBits = BitManager::createButtonVector({4, 1, 2, 3, 27, 12, 35});
        screen->brigeType = "DuzoRiriva.Service.FileManager";
        screen->bridgeMethod = "GetDirectoryCotents";
        // The data controller's hook supplies the call's parameters, so bridgeParameters is left
        // empty.
        screen->determinBridgeParameters = "fileBrowserParameters";
        screen->keyFields = {"Name"};
        screen->titleField = "Name";
        screen->detailViewController = Class<DetailForm>::named("DirectoryDetailViewController");
        screen->alternateRowView = rowViewClass("ListSelectColumnsRowViewController");
        screen->disclosure = true;
    } else if (local) {
        screen->title = LocalizedStrings::FileBrowser();
        // Both local ids share the layout below and differ only in the controller that supplies
        // the rows.
        screen->dataController = Class<BaseDataController>::named(
            screenId == SCREEN_FILE_BROWSER ? "FileBrowserDataController" : "LocalFileBroswerDataController");
        screen->rowView = rowViewClass("ListSelectRowViewController");
        screen->buttonBits = BitManager::createButtonVector({1, 3, 4, 35});
        screen->detailViewController = Class<DetailForm>::named("DirectoryDetailViewController");
        screen->alternateRowView = rowViewClass("ModelColumnsRowViewController");
        screen->disclosure = true;
    } else if (cloud) {
        // The general variant has its own controller and is the only cloud browser with
        // disclosure. Neither variant sets a detail form.
        const bool general = screenId == SCREEN_GENERAL_CLOUD_FILE_BROWSER_ID;
        screen->title = LocalizedStrings::fillFormat("%@ [iCloud]", {LocalizedStrings::FileBrowser()});
        // The localized title replaces %@, so "File Browser" would become "File Browser [iCloud]".
        screen->dataController = Class<BaseDataController>::named(
            general ? "GeneralCloudFileBrowserController" : "CloudFileBrowserDataController");
        screen->rowView = rowViewClass("ListSelectRowViewController");
        screen->buttonBits = BitManager::createButtonVector({3, 4, 35});
        screen->alternateRowView = rowViewClass("ModelColumnsRowViewController");
        screen->disclosure = general;
    }
    // An unknown id matches no branch and arrives here without a data controller, so callers must
    // allow for that.
    return screen;
}
