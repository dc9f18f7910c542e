/*
 * Builds the form for a new directory user and passes what was typed to the data controller of the
 * calling screen. createForm() binds each entry to a property of WindowsUser, and Save() copies
 * the values into the current row's user through that class's property table before handing it on.
 */
#include "Controller/Windows/WindowsUserDetailViewController.h"

#include "Controller/Windows/WindowsBridgeDataController.h"
#include "forms/FormEntryElement.h"
#include "forms/FormSection.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/NSDictionary+RunTime.h"

namespace {

std::shared_ptr<FormEntryElement> entry(const std::string& title, const std::string& bind) {
    auto element = std::make_shared<FormEntryElement>(title, Value());
    element->setBind(bind);
    return element;
}

}  // namespace

FormRootElementPtr WindowsUserDetailViewController::createForm() {
    auto root = std::make_shared<FormRootElement>();
    root->setGrouped(true);
    root->setControllerName("WindowsUserDetailViewController");
    root->setTitle(LocalizedStrings::User());

    auto user = std::make_shared<FormSection>();
    user->addElement(entry(LocalizedStrings::FirstName(), "textValue:firstName"));
    user->addElement(entry(LocalizedStrings::LastName(), "textValue:lastName"));
    user->addElement(entry(LocalizedStrings::LogonName(), "textValue:logonName"));
    auto password = entry(LocalizedStrings::Password(), "textValue:password");
    password->setSecureTextEntry(true);
    user->addElement(password);
    root->addSection(user);

    root->addSection(saveSection());
    return root;
}

void WindowsUserDetailViewController::Save(const Value& values, const std::shared_ptr<DetailForm>& sender) {
    auto user = currentRow().asObjectOf<WindowsUser>();
    auto data = std::dynamic_pointer_cast<WindowsBridgeDataController>(callerDataController());
    // Both are needed: a WindowsUser as the current row and a WindowsBridgeDataController behind
    // the caller. If either is absent or of another class, Save() returns before it copies
    // anything.
    if (!user || !data) return;
    // Changes the row's own user in place, before saveUser() has looked at it, so the typed values
    // stay in that object even when it is turned down.
    classFromDictionary(values, WindowsUser::classProperties(), *user);
    data->saveUser(user, sender);
}
