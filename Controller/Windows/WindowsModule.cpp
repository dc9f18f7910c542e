/*
 * Ties APP_WINDOWS to a static function, so no factory object has to be kept alive, then registers
 * the module's classes.
 */
#include "Controller/Windows/WindowsModule.h"

#include "Controller/Windows/WindowsClasses.h"
#include "Controller/Windows/WindowsScreenFactory.h"
#include "screens/ScreenConstants.h"
#include "screens/ScreenFactory.h"

void WindowsModule::registerModule(ScreenFactory& screens) {
    screens.setModuleFactory(APP_WINDOWS, &WindowsScreenFactory::GetScreen);
    registerWindowsClasses();
}
