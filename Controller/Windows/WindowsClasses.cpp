/*
 * Enters four controller classes in the class registry under names given as text. The two form
 * names are the same strings their createForm() passes to setControllerName(), so a renamed form
 * has to change in both places.
 */
#include "Controller/Windows/WindowsClasses.h"

#include "Controller/Windows/WindowsBridgeDataController.h"
#include "Controller/Windows/WindowsDataController.h"
#include "Controller/Windows/WindowsDetailViewController.h"
#include "Controller/Windows/WindowsUserDetailViewController.h"
#include "platform/foundation/Class.h"

void registerWindowsClasses() {
    registerClass(Class<Object>::of<WindowsBridgeDataController>("WindowsBridgeDataController"));
    registerClass(Class<Object>::of<WindowsDataController>("WindowsDataController"));
    registerClass(Class<Object>::of<WindowsDetailViewController>("WindowsDetailViewController"));
    registerClass(Class<Object>::of<WindowsUserDetailViewController>("WindowsUserDetailViewController"));
}
