/*
 * Hands the screen registry GetScreen as the factory for APP_VISUALSTUDIO ids, then registers the
 * module's classes and adds its scenes to the main storyboard.
 */
#include "Controller/VisualStudio/VisualStudioModule.h"

#include "Controller/VisualStudio/VisualStudioClasses.h"
#include "Controller/VisualStudio/VisualStudioScreenFactory.h"
#include "platform/ui/UIStoryboard.h"
#include "screens/ScreenConstants.h"
#include "screens/ScreenFactory.h"

void VisualStudioModule::registerModule(ScreenFactory& screens) {
    screens.setModuleFactory(APP_VISUALSTUDIO, &VisualStudioScreenFactory::GetScreen);
    registerVisualStudioClasses();
    registerVisualStudioScenes(*UIStoryboard::mainStoryboard());
}
