/*
 * Serves template texts from memory: a name is its own template ID, and the text is fetched from
 * the stored dictionary by that ID.
 */
#include "reports/mustache/MustacheTemplateRepositoryPartialsDictionary.h"

#include "platform/foundation/NSException.h"

MustacheTemplateRepositoryPartialsDictionary::MustacheTemplateRepositoryPartialsDictionary(const Dictionary& partials) {
    for (const auto& [name, text] : partials) {
        if (!text.isString()) NSException::raise(NSInvalidArgumentException, "Template is not a string: " + text.description());
        partials_.set(name, text);
    }
}

// Succeeds for every name, whichever template asks; a name without a text is noticed only in
// templateStringForTemplateID, which returns nothing and leaves the error slot alone.
Value MustacheTemplateRepositoryPartialsDictionary::templateIDForName(const std::string& name, const Value&) {
    return Value(name);
}

std::optional<std::string> MustacheTemplateRepositoryPartialsDictionary::templateStringForTemplateID(const Value& templateID,
                                                                                                    NSError*) {
    const Value& text = partials_.get(templateID.stringValue());
    if (!text.isString()) return std::nullopt;
    return text.asString();
}
