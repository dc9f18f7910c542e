/*
 * Builds the form tree in the order it shows: fields go into a section, the section into the root,
 * with the save section last.
 */
#include "Controller/TFS/TFSDetailViewController.h"

#include "forms/FormSection.h"
#include "foundation/LocalizedStrings.h"

FormRootElementPtr TFSDetailViewController::createForm() {
    auto root = std::make_shared<FormRootElement>();
    root->setGrouped(true);
    root->setControllerName("TFSDetailViewController");
    root->setTitle(LocalizedStrings::getMessageWithFormat("TFS %@", {Value(LocalizedStrings::Server())}));

    auto server = std::make_shared<FormSection>();
    // The bind pairs a property of the element with a key of the record: "textValue:name" ties the
    // field's text to name.
    server->addElement(textEntry(LocalizedStrings::Name(), "textValue:name"));
    server->addElement(textEntry(LocalizedStrings::TFSUrl(), "textValue:server"));
    root->addSection(server);

    auto login = std::make_shared<FormSection>(LocalizedStrings::LoginInfo());
    login->addElement(textEntry(LocalizedStrings::User(), "textValue:user"));
    login->addElement(passwordEntry());
    root->addSection(login);

    root->addSection(saveSection());
    return root;
}
