/*
 * Ties the studio's segue to a scene whose factory makes a new view controller on each call, then
 * installs the default keyboard bar.
 */
#include "Controller/QueryStudio/QueryStudioClasses.h"

#include "Controller/QueryStudio/KeyboardBar.h"
#include "Controller/QueryStudio/QueryStudioViewController.h"
#include "platform/ui/UIStoryboard.h"
#include "screens/ScreenConstants.h"

void registerQueryStudioScenes(UIStoryboard& storyboard) {
    storyboard.registerScene("QueryStudioViewController", [] { return std::make_shared<QueryStudioViewController>(); });
    storyboard.registerSegue(SEGUE_QUERY_STUDIO, "QueryStudioViewController");
    KeyboardBar::registerDefaultBar();
}
