#include "Controller/Modules/ModuleServerDetailViewController.h"

#include "foundation/CryptoHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/NSDictionary+RunTime.h"

namespace {

constexpr std::int64_t noAutocorrection = 1;

}  // namespace

std::shared_ptr<FormEntryElement> ModuleServerDetailViewController::textEntry(const std::string& title, const std::string& bind) {
    auto entry = std::make_shared<FormEntryElement>(title, Value());
    entry->setBind(bind);
    entry->setAutocorrectionType(noAutocorrection);
    return entry;
}

std::shared_ptr<FormEntryElement> ModuleServerDetailViewController::passwordEntry() {
    auto entry = std::make_shared<FormEntryElement>(LocalizedStrings::Password(), Value());
    entry->setBind("textValue:password");
    entry->setSecureTextEntry(true);
    return entry;
}

std::optional<bool> ModuleServerDetailViewController::Save(const Value& values) {
    auto server = currentRow().asObjectOf<Server>();
    BaseDataControllerPtr data = callerDataController();
    if (!server || !data || !values.isDictionary()) return false;
    prepare(*server);
    Dictionary typed = values.asDictionary();
    if (const Value* password = typed.find("password"); password && password->isString()) {
        // The form shows the stored (encrypted) text: only a changed one is new. An empty field
        // stays empty for the list to refuse; its encryption would pass as a password.
        const std::string& text = password->asString();
        if (!text.empty() && server->password() != text) {
            const std::optional<std::string> encrypted = CryptoHelper::encrypt(text);
            server->setPassword(encrypted);
            typed.set("password", encrypted ? Value(*encrypted) : Value());
        }
    }
    classFromDictionary(Value(typed), Server::classProperties(), *server);
    return data->saveRow(currentRow());
}
