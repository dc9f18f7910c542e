/*
 * Connects the Access module to the app: screen ids under APP_ACCESS go to AccessScreenFactory,
 * and the controllers its records name as strings are registered so that they can be found by
 * class name.
 */
#include "Controller/Access/AccessModule.h"

#include "Controller/Access/AccessClasses.h"
#include "Controller/Access/AccessQueryDataController.h"
#include "Controller/Access/AccessScreenFactory.h"
#include "platform/foundation/Class.h"
#include "screens/ScreenConstants.h"
#include "screens/ScreenFactory.h"

void AccessModule::registerModule(ScreenFactory& screens) {
    screens.setModuleFactory(APP_ACCESS, &AccessScreenFactory::GetScreen);
    // The studio's data side, named by the module's "SCREEN_QUERY_STUDIO".
    registerClass(Class<Object>::of<AccessQueryDataController>("AccessQueryDataController"));
    registerAccessClasses();
}
