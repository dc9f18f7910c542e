#include "Controller/Modules/ModuleServerDetailViewController.h"

#include "foundation/CryptoHelper.h"
#include "foundation/NSDictionary+RunTime.h"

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
