/*
 * Builds the form of a saved Access database and writes its values back to the record. Each
 * field's bind string names the record property it edits, and the same names are the keys Save
 * finds in the values. Save encrypts changed passwords, fills the record and hands it to the
 * calling list's data controller; afterSave then chooses the screen to return to.
 */
#include "Controller/Access/AccessDetailViewController.h"

#include "forms/FormEntryElement.h"
#include "forms/FormSection.h"
#include "foundation/CryptoHelper.h"
#include "foundation/DeviceHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/NSDictionary+RunTime.h"
#include "foundation/Server.h"
#include "platform/foundation/StringFormat.h"
#include "platform/ui/UINavigationController.h"
#include "screens/ScreenConstants.h"

namespace {

constexpr std::int64_t noAutocorrection = 1;

// The part of the bind string after the colon is the key: "textValue:password" arrives in Save as
// "password".
std::shared_ptr<FormEntryElement> entry(const std::string& title, const std::string& bind, bool secure = false) {
    auto element = std::make_shared<FormEntryElement>(title, Value());
    element->setBind(bind);
    if (secure) element->setSecureTextEntry(true);
    else element->setAutocorrectionType(noAutocorrection);
    return element;
}

// A typed password is stored encrypted; the encrypted text the field shows when the record
// is edited again is kept as it is.
void encryptInto(Dictionary& values, const std::string& key, const std::optional<std::string>& stored) {
    const Value* typed = values.find(key);
    // Text equal to the stored value counts as unchanged, which keeps an encrypted password from
    // being encrypted twice. With nothing stored, the comparison is false for every string, so the
    // typed text goes on to encryption.
    if (!typed || !typed->isString() || stored == typed->asString()) return;
    const std::optional<std::string> encrypted = CryptoHelper::encrypt(typed->asString());
    // A failed encryption leaves an empty Value under the key, so the plain text does not reach
    // the record.
    values.set(key, encrypted ? Value(*encrypted) : Value());
}

}  // namespace

FormRootElementPtr AccessDetailViewController::createForm() {
    auto root = std::make_shared<FormRootElement>();
    root->setGrouped(true);
    root->setControllerName("AccessDetailViewController");
    root->setTitle(stringWithFormat("Access %@", {Value(LocalizedStrings::Database())}));

    auto database = std::make_shared<FormSection>();
    database->addElement(entry(LocalizedStrings::Name(), "textValue:name"));
    database->addElement(entry(LocalizedStrings::Database(), "textValue:server"));
    root->addSection(database);

    auto login = std::make_shared<FormSection>(LocalizedStrings::LoginInfo());
    login->addElement(entry(LocalizedStrings::User(), "textValue:user"));
    login->addElement(entry(LocalizedStrings::Password(), "textValue:password", true));
    // The record's "database" property holds the database password; the file path is in "server".
    login->addElement(entry(stringWithFormat("%@ %@", {Value(LocalizedStrings::Database()), Value(LocalizedStrings::Password())}),
                            "textValue:database", true));
    root->addSection(login);

    root->addSection(saveSection());
    return root;
}

std::optional<bool> AccessDetailViewController::Save(const Value& values) {
    auto server = currentRow().asObjectOf<Server>();
    BaseDataControllerPtr data = callerDataController();
    if (!server || !data || !values.isDictionary()) return false;
    Dictionary typed = values.asDictionary();
    // Both passwords are handled before classFromDictionary, since the comparison needs the
    // record's old values and that call replaces them.
    encryptInto(typed, "password", server->password());
    encryptInto(typed, "database", server->database());
    classFromDictionary(Value(typed), Server::classProperties(), *server);
    return data->saveRow(currentRow());
}

void AccessDetailViewController::afterSave() {
    UINavigationController* navigation = navigationController();
    // On an iPad, or without a navigation stack, there is no list to go back to through the stack,
    // so the base class does it all.
    if (DeviceHelper::isIPAD() || !navigation) {
        QuickDetailViewController::afterSave();
        return;
    }
    QuickDetailViewController::afterSave(true);
    // The list sits under the file browser the add pushed: go back to it.
    for (const UIViewControllerPtr& controller : navigation->viewControllers()) {
        auto screen = std::dynamic_pointer_cast<BaseViewController>(controller);
        // Controllers of other kinds, those without a screen and those of another screen are
        // passed over; if none matches, no further pop is made here.
        if (!screen || !screen->screen() || screen->screen()->id != SCREEN_ACCESS_SERVER) continue;
        screen->refreshView();
        navigation->popToViewController(controller.get(), true);
        // Returning at once also ends the walk over a stack the pop has just changed.
        return;
    }
}
