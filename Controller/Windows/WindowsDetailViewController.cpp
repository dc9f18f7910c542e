/*
 * Builds the form of one saved machine and supplies a default domain before the typed values are
 * put in. Each entry is tied to the server by its bind string, such as "textValue:user", and not
 * by its place in the form, so entries can be reordered freely but a bind must keep its spelling.
 */
#include "Controller/Windows/WindowsDetailViewController.h"

#include "forms/FormSection.h"
#include "foundation/LocalizedStrings.h"

FormRootElementPtr WindowsDetailViewController::createForm() {
    auto root = std::make_shared<FormRootElement>();
    root->setGrouped(true);
    root->setControllerName("WindowsDetailViewController");
    root->setTitle(LocalizedStrings::Machine());

    auto machine = std::make_shared<FormSection>();
    machine->addElement(textEntry(LocalizedStrings::Name(), "textValue:name"));
    machine->addElement(textEntry(LocalizedStrings::Machine(), "textValue:server"));
    root->addSection(machine);

    auto login = std::make_shared<FormSection>(LocalizedStrings::LoginInfo());
    login->addElement(textEntry(LocalizedStrings::User(), "textValue:user"));
    login->addElement(passwordEntry());
    login->addElement(textEntry(LocalizedStrings::Domain(), "textValue:domain"));
    root->addSection(login);

    root->addSection(saveSection());
    return root;
}

// Before the values: a domain typed in the form wins.
void WindowsDetailViewController::prepare(Server& server) {
    // Tests for a domain that was never set, not for an empty one. A server "HOST1" with no domain
    // gets "HOST1".
    if (!server.domain()) server.setDomain(server.server());
}
