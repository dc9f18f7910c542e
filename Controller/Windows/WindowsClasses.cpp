#include "Controller/Windows/WindowsClasses.h"

#include "Controller/Windows/WindowsBridgeDataController.h"
#include "platform/foundation/Class.h"

void registerWindowsClasses() {
    registerClass(Class<Object>::of<WindowsBridgeDataController>("WindowsBridgeDataController"));
}
