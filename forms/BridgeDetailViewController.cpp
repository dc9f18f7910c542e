/*
 * Builds the grouped form for one bridge connection and writes the edited values back into its
 * row. The part of a bind string after the colon, such as port in "numberValue:port", is the key
 * under which Save looks for that field's value. Save settles the password and the defaults first,
 * then copies the values into the bridge, and last passes the row to the caller's data controller.
 */
#include "forms/BridgeDetailViewController.h"

#include "forms/FormBooleanElement.h"
#include "forms/FormDecimalElement.h"
#include "forms/FormEntryElement.h"
#include "forms/FormSection.h"
#include "foundation/Bridge.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/NSDictionary+RunTime.h"
#include "foundation/NSString+MD5.h"

namespace {

// The platform's autocorrection type for "no"; 0 would be its default and 2 "yes".
constexpr std::int64_t noAutocorrection = 1;

template <class Element>
std::shared_ptr<Element> field(std::shared_ptr<Element> element, const std::string& bind) {
    element->setBind(bind);
    element->setAutocorrectionType(noAutocorrection);
    return element;
}

}  // namespace

FormRootElementPtr BridgeDetailViewController::createForm() {
    auto root = std::make_shared<FormRootElement>();
    root->setGrouped(true);
    root->setControllerName("BridgeDetailViewController");
    root->setTitle(LocalizedStrings::getLocalizedString("Bridge"));

    auto connection = std::make_shared<FormSection>();
    connection->addElement(field(std::make_shared<FormEntryElement>(LocalizedStrings::BridgeServer(), Value()), "textValue:server"));
    connection->addElement(field(std::make_shared<FormDecimalElement>(LocalizedStrings::Port(), Value()), "numberValue:port"));
    // Bound directly, because field() would also call setAutocorrectionType on the switch.
    auto ssl = std::make_shared<FormBooleanElement>(LocalizedStrings::SSL(), false);
    ssl->setBind("boolValue:ssl");
    connection->addElement(ssl);
    connection->addElement(field(std::make_shared<FormDecimalElement>(LocalizedStrings::Timeout(), Value()), "numberValue:timeout"));
    root->addSection(connection);

    auto login = std::make_shared<FormSection>(LocalizedStrings::LoginInfo());
    login->addElement(field(std::make_shared<FormEntryElement>(LocalizedStrings::User(), Value()), "textValue:userid"));
    login->addElement(passwordEntry());
    root->addSection(login);

    root->addSection(saveSection());
    return root;
}

std::optional<bool> BridgeDetailViewController::Save(const Value& values) {
    auto bridge = currentRow().asObjectOf<Bridge>();
    BaseDataControllerPtr data = callerDataController();
    // Answers false before anything in the bridge has changed.
    if (!bridge || !data || !values.isDictionary()) return false;
    Dictionary typed = values.asDictionary();
    if (const Value* password = typed.find("password"); password && password->isString()) {
        // An empty field stays empty, for the list to refuse: a digest of nothing would pass
        // as a password.
        const std::string& text = password->asString();
        // If the bridge holds digest D and the field still gives D, the two are equal and D is not
        // digested again; any other text is taken as a new password.
        if (!text.empty() && bridge->password() != text) {
            const std::string digest = MD5(text);
            bridge->setPassword(digest);
            // Replaced here too, or the copy below would carry the plain text over the digest.
            // This comes after the last use of text, which refers to the entry being replaced.
            typed.set("password", Value(digest));
        }
    }
    // The test is for a missing key, not for its value: a port of 0 in the dictionary counts as
    // given.
    if (!typed.contains("timeout")) bridge->setTimeout(defaultTimeout);
    if (!typed.contains("port")) bridge->setPort(defaultPort);
    classFromDictionary(Value(typed), Bridge::classProperties(), *bridge);
    return data->saveRow(currentRow());
}
