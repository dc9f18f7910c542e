/*
 * Registers the studio's scenes directly on the main storyboard, leaving the passed screen factory
 * untouched.
 */
#include "Controller/QueryStudio/QueryStudioModule.h"

#include "Controller/QueryStudio/QueryStudioClasses.h"
#include "platform/ui/UIStoryboard.h"

void QueryStudioModule::registerModule(ScreenFactory&) {
    registerQueryStudioScenes(*UIStoryboard::mainStoryboard());
}
