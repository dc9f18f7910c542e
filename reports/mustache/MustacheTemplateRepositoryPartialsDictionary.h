#pragma once

#include "reports/mustache/MustacheTemplateRepository.h"

// Template texts by name; the name is the template ID.
class MustacheTemplateRepositoryPartialsDictionary : public MustacheTemplateRepository {
public:
    // Raises NSInvalidArgumentException "Template is not a string: ..." for a value that is
    // not a string.
    explicit MustacheTemplateRepositoryPartialsDictionary(const Dictionary& partials);

    const Dictionary& partialsDictionary() const { return partials_; }

protected:
    Value templateIDForName(const std::string& name, const Value& baseTemplateID) override;
    std::optional<std::string> templateStringForTemplateID(const Value& templateID, NSError* error) override;

private:
    Dictionary partials_;
};
