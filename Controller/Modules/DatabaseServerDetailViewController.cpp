/*
 * Builds the form from the module's row in three sections: the server, the log-in and the save
 * button's. Each bind string names the server field its element is tied to, and those names are
 * what connects the form to the record. The optional rows follow the module's flags and titles, so
 * a new module needs no code here.
 */
#include "Controller/Modules/DatabaseServerDetailViewController.h"

#include "forms/FormBooleanElement.h"
#include "forms/FormDecimalElement.h"
#include "forms/FormEntryElement.h"
#include "forms/FormSection.h"
#include "foundation/LocalizedStrings.h"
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
    // Only the title varies; the bind does not, so MySQL's character set is kept in the server's
    // database field.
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

void DatabaseServerDetailViewController::prepare(Server& server) {
    // The inherited Save must call this before it copies the typed values: the other way round, a
    // typed 5433 would be reset to PostgreSQL's 5432.
    if (module_.defaultPort) server.setPort(*module_.defaultPort);
    if (module_.defaultDatabase) server.setDatabase(*module_.defaultDatabase);
}
