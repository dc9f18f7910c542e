/*
 * Joins the module to the app: its screen factory goes to the registry under APP_TFS, then its
 * classes and scenes are registered.
 */
#include "Controller/TFS/TFSModule.h"

#include "Controller/TFS/TFSClasses.h"
#include "Controller/TFS/TFSScreenFactory.h"
#include "platform/ui/UIStoryboard.h"
#include "screens/ScreenConstants.h"
#include "screens/ScreenFactory.h"

void TFSModule::registerModule(ScreenFactory& screens) {
    screens.setModuleFactory(APP_TFS, &TFSScreenFactory::GetScreen);
    registerTFSClasses();
    registerTFSScenes(*UIStoryboard::mainStoryboard());
}
