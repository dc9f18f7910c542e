/*
 * Ties the names used for classes and scenes to C++ types, so objects can be made from a string.
 * Both functions only fill registries, and have to run before a name is looked up.
 */
#include "Controller/TFS/TFSClasses.h"

#include "Controller/TFS/SourceDataController.h"
#include "Controller/TFS/SourceViewController.h"
#include "Controller/TFS/TFSBridgeDataController.h"
#include "Controller/TFS/TFSDataController.h"
#include "Controller/TFS/TFSDetailViewController.h"
#include "Controller/TFS/WorkItemDetailViewController.h"
#include "platform/foundation/Class.h"
#include "platform/ui/UIStoryboard.h"
#include "screens/ScreenConstants.h"

void registerTFSClasses() {
    registerClass(Class<Object>::of<TFSBridgeDataController>("TFSBridgeDataController"));
    registerClass(Class<Object>::of<SourceDataController>("SourceDataController"));
    registerClass(Class<Object>::of<TFSDataController>("TFSDataController"));
    registerClass(Class<Object>::of<TFSDetailViewController>("TFSDetailViewController"));
    registerClass(Class<Object>::of<WorkItemDetailViewController>("WorkItemDetailViewController"));
}

// The segue refers to the scene by name, so both strings must stay equal; TFSBridgeDataController
// puts SEGUE_SOURCE on requests that open a file.
void registerTFSScenes(UIStoryboard& storyboard) {
    storyboard.registerScene("SourceViewController", [] { return std::make_shared<SourceViewController>(); });
    storyboard.registerSegue(SEGUE_SOURCE, "SourceViewController");
}
