#include "Controller/Windows/WindowsClasses.h"

#include "Controller/Windows/WindowsBridgeDataController.h"
#include "Controller/Windows/WindowsDataController.h"
#include "platform/foundation/Class.h"

void registerWindowsClasses() {
    registerClass(Class<Object>::of<WindowsBridgeDataController>("WindowsBridgeDataController"));
    registerClass(Class<Object>::of<WindowsDataController>("WindowsDataController"));
}
