/*
 * Makes the Visual Studio classes available by name: data controllers and some view controllers
 * through the class registry, the main view controller as a storyboard scene with a segue leading
 * to it. Both functions have to run before anything looks up one of these names.
 */
#include "Controller/VisualStudio/VisualStudioClasses.h"

#include "Controller/VisualStudio/AddReferenceDataController.h"
#include "Controller/VisualStudio/ReflectorDataController.h"
#include "Controller/VisualStudio/TemplateSelectDataController.h"
#include "Controller/VisualStudio/UnitTestDataController.h"
#include "Controller/VisualStudio/VisualStudioDataController.h"
#include "Controller/VisualStudio/VisualStudioDetailViewController.h"
#include "Controller/VisualStudio/VisualStudioExplorerDataController.h"
#include "Controller/VisualStudio/VisualStudioExplorerRowViewController.h"
#include "Controller/VisualStudio/VisualStudioHomeDataController.h"
#include "Controller/VisualStudio/VisualStudioViewController.h"
#include "platform/foundation/Class.h"
#include "platform/ui/UIStoryboard.h"
#include "screens/ScreenConstants.h"

// The names are plain strings, so renaming a C++ class does not change them. For
// UnitTestDataController and TemplateSelectDataController the string equals what className()
// returns, and the two should change together.
void registerVisualStudioClasses() {
    registerClass(Class<Object>::of<VisualStudioDataController>("VisualStudioDataController"));
    registerClass(Class<Object>::of<VisualStudioDetailViewController>("VisualStudioDetailViewController"));
    registerClass(Class<Object>::of<VisualStudioHomeDataController>("VisualStudioHomeDataController"));
    registerClass(Class<Object>::of<VisualStudioExplorerDataController>("VisualStudioExplorerDataController"));
    registerClass(Class<Object>::of<VisualStudioExplorerRowViewController>("VisualStudioExplorerRowViewController"));
    registerClass(Class<Object>::of<AddReferenceDataController>("AddReferenceDataController"));
    registerClass(Class<Object>::of<UnitTestDataController>("UnitTestDataController"));
    registerClass(Class<Object>::of<ReflectorDataController>("ReflectorDataController"));
    registerClass(Class<Object>::of<TemplateSelectDataController>("TemplateSelectDataController"));
}

void registerVisualStudioScenes(UIStoryboard& storyboard) {
    // The lambda makes a new view controller each time it is called. The segue below refers to the
    // scene by the same string, so both must be renamed together.
    storyboard.registerScene("VisualStudioViewController", [] { return std::make_shared<VisualStudioViewController>(); });
    storyboard.registerSegue(SEGUE_VISUAL_STUDIO, "VisualStudioViewController");
}
