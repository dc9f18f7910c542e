/*
 * Extends the shared server form and prepares the typed values before they reach the machine. Save
 * settles the password and port first, copies the values into the current row's Server, and leaves
 * checking and storing to the calling list, whose answer it returns.
 */
#include "Controller/VisualStudio/VisualStudioDetailViewController.h"

#include "Controller/VisualStudio/VisualStudioDataController.h"
#include "forms/FormBooleanElement.h"
#include "forms/FormSection.h"
#include "foundation/CryptoHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/NSDictionary+RunTime.h"
#include "foundation/Server.h"

FormRootElementPtr VisualStudioDetailViewController::createForm() {
    // The generic server form, with the machine bridge's SSL switch after the port.
    FormRootElementPtr root = createServerFormWithTitle(
        LocalizedStrings::getMessageWithFormat("Visual Studio %@", {Value(LocalizedStrings::Server())}),
        "VisualStudioDetailViewController");
    auto ssl = std::make_shared<FormBooleanElement>(LocalizedStrings::SSL(), false);
    ssl->setBind("boolValue:ssl");
    root->sections().front()->addElement(ssl);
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
        // A machine without a password differs from any typed text, so its first password is
        // encrypted too.
        if (!text.empty() && server->password() != text) {
            const std::optional<std::string> encrypted = CryptoHelper::encrypt(text);
            // Stops before any form value is copied into the machine.
            if (!encrypted) {
                MessageHelper::ShowMessage(LocalizedStrings::PasswordInvalid(), true);
                return false;
            }
            server->setPassword(*encrypted);
            // The values need the encrypted text as well: classFromDictionary copies them over the
            // machine and would otherwise put the typed password back.
            typed.set("password", Value(*encrypted));
        }
    }
    // Only an absent port is filled in; one out of range goes on to the list's check.
    if (!typed.contains("port")) server->setPort(VisualStudioDataController::defaultPort);
    classFromDictionary(Value(typed), Server::classProperties(), *server);
    return data->saveRow(currentRow());
}
