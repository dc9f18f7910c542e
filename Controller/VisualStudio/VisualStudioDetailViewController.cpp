#include "Controller/VisualStudio/VisualStudioDetailViewController.h"

#include "Controller/VisualStudio/VisualStudioDataController.h"
#include "forms/FormBooleanElement.h"
#include "forms/FormDecimalElement.h"
#include "forms/FormEntryElement.h"
#include "forms/FormSection.h"
#include "foundation/CryptoHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/NSDictionary+RunTime.h"
#include "foundation/Server.h"

namespace {

constexpr std::int64_t noAutocorrection = 1;

template <class Element>
std::shared_ptr<Element> field(std::shared_ptr<Element> element, const std::string& bind) {
    element->setBind(bind);
    element->setAutocorrectionType(noAutocorrection);
    return element;
}

}  // namespace

FormRootElementPtr VisualStudioDetailViewController::createForm() {
    auto root = std::make_shared<FormRootElement>();
    root->setGrouped(true);
    root->setControllerName("VisualStudioDetailViewController");
    root->setTitle(LocalizedStrings::getMessageWithFormat("Visual Studio %@", {Value(LocalizedStrings::Server())}));

    auto machine = std::make_shared<FormSection>();
    machine->addElement(field(std::make_shared<FormEntryElement>(LocalizedStrings::Name(), Value()), "textValue:name"));
    machine->addElement(field(std::make_shared<FormEntryElement>(LocalizedStrings::Server(), Value()), "textValue:server"));
    machine->addElement(field(std::make_shared<FormDecimalElement>(LocalizedStrings::Port(), Value()), "numberValue:port"));
    auto ssl = std::make_shared<FormBooleanElement>(LocalizedStrings::SSL(), false);
    ssl->setBind("boolValue:ssl");
    machine->addElement(ssl);
    root->addSection(machine);

    auto login = std::make_shared<FormSection>(LocalizedStrings::LoginInfo());
    login->addElement(field(std::make_shared<FormEntryElement>(LocalizedStrings::User(), Value()), "textValue:user"));
    auto password = std::make_shared<FormEntryElement>(LocalizedStrings::Password(), Value());
    password->setBind("textValue:password");
    password->setSecureTextEntry(true);
    login->addElement(password);
    root->addSection(login);

    root->addSection(saveSection());
    return root;
}

std::optional<bool> VisualStudioDetailViewController::Save(const Value& values) {
    auto server = currentRow().asObjectOf<Server>();
    BaseDataControllerPtr data = callerDataController();
    if (!server || !data || !values.isDictionary()) return false;
    Dictionary typed = values.asDictionary();
    if (const Value* password = typed.find("password"); password && password->isString()) {
        // An empty field stays empty, for the list to refuse; the stored text shown again is
        // already encrypted.
        const std::string& text = password->asString();
        if (!text.empty() && server->password() != text) {
            const std::optional<std::string> encrypted = CryptoHelper::encrypt(text);
            if (!encrypted) {
                MessageHelper::ShowMessage(LocalizedStrings::PasswordInvalid(), true);
                return false;
            }
            server->setPassword(*encrypted);
            typed.set("password", Value(*encrypted));
        }
    }
    if (!typed.contains("port")) server->setPort(VisualStudioDataController::defaultPort);
    classFromDictionary(Value(typed), Server::classProperties(), *server);
    return data->saveRow(currentRow());
}
