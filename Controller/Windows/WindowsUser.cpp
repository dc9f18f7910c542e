/*
 * Names the four texts of a new user so that form values can be copied into them by name. Each
 * name must equal the part after the colon in the user form's binds.
 */
#include "Controller/Windows/WindowsUser.h"

const PropertyTable& WindowsUser::classProperties() {
    // Built on the first call and shared by later ones.
    static const PropertyTable table = PropertyTable::declare<WindowsUser>(Object::classProperties())
                                           .property("firstName", &WindowsUser::firstName)
                                           .property("lastName", &WindowsUser::lastName)
                                           .property("logonName", &WindowsUser::logonName)
                                           .property("password", &WindowsUser::password);
    return table;
}
