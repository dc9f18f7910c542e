/*
 * Registers the Access module's controllers and form by class name; each string must match the
 * name used in the screen records, such as "AccessBridgeDataController" in AccessScreenFactory.
 */
#include "Controller/Access/AccessClasses.h"

#include "Controller/Access/AccessBridgeDataController.h"
#include "Controller/Access/AccessDataController.h"
#include "Controller/Access/AccessDetailViewController.h"
#include "platform/foundation/Class.h"

void registerAccessClasses() {
    registerClass(Class<Object>::of<AccessDataController>("AccessDataController"));
    registerClass(Class<Object>::of<AccessDetailViewController>("AccessDetailViewController"));
    registerClass(Class<Object>::of<AccessBridgeDataController>("AccessBridgeDataController"));
}
