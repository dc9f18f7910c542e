#include "Controller/Modules/DatabaseServerDetailViewController.h"

#include "forms/FormBooleanElement.h"
#include "forms/FormDecimalElement.h"
#include "forms/FormEntryElement.h"
#include "forms/FormSection.h"
#include "foundation/CryptoHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/NSDictionary+RunTime.h"
#include "foundation/Server.h"
#include "platform/foundation/StringFormat.h"

DatabaseServerDetailViewController::DatabaseServerDetailViewController(const std::string& application)
    : module_(DatabaseServerModule::forApplication(application)) {}

std::string DatabaseServerDetailViewController::formTitle() const {
    return stringWithFormat(module_.formTitle, {Value(LocalizedStrings::Server())});
}

FormRootElementPtr DatabaseServerDetailViewController::createForm() {
    auto root = std::make_shared<FormRootElement>();
    root->setGrouped(true);
    root->setTitle(formTitle());
    root->setControllerName(className());

    auto server = std::make_shared<FormSection>();
    server->addElement(textEntry(LocalizedStrings::Name(), "textValue:name"));
    server->addElement(textEntry(module_.serverTitle(), "textValue:server"));
    if (module_.hasPort) server->addElement(portEntry());
    if (module_.databaseTitle) server->addElement(textEntry(module_.databaseTitle(), "textValue:database"));
    root->addSection(server);

    auto login = std::make_shared<FormSection>(LocalizedStrings::LoginInfo());
    if (module_.windowsAuthentication) {
        auto windows = std::make_shared<FormBooleanElement>(LocalizedStrings::WindowsAuthentication(), false);
        windows->setBind("boolValue:winauth");
        login->addElement(windows);
    }
    login->addElement(textEntry(LocalizedStrings::User(), "textValue:user"));
    login->addElement(passwordEntry());
    root->addSection(login);

    root->addSection(saveSection());
    return root;
}

std::optional<bool> DatabaseServerDetailViewController::Save(const Value& values) {
    auto server = currentRow().asObjectOf<Server>();
    BaseDataControllerPtr data = callerDataController();
    if (!server || !data || !values.isDictionary()) return false;
    Dictionary typed = values.asDictionary();
    if (!typed.contains("port") && module_.defaultPort) server->setPort(*module_.defaultPort);
    if (!typed.contains("database") && module_.defaultDatabase) server->setDatabase(*module_.defaultDatabase);
    if (const Value* password = typed.find("password"); password && password->isString()) {
        // The field shows the stored text: only one that differs was typed. An emptied field
        // is encrypted too; the list's check reads the clear text and refuses it.
        const std::string& text = password->asString();
        if (server->password() != text) {
            const std::optional<std::string> encrypted = CryptoHelper::encrypt(text);
            server->setPassword(encrypted);
            typed.set("password", encrypted ? Value(*encrypted) : Value());
        }
    }
    classFromDictionary(Value(typed), Server::classProperties(), *server);
    return data->saveRow(currentRow());
}
