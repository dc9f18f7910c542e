#pragma once

#include <string>

#include "reports/mustache/MustacheTemplateRepository.h"

class NSBundle;

// Templates are resources "<name>.<extension>" of a bundle, in its flat namespace: a name
// holding "/" or ".." designates nothing, so a template cannot reach outside the bundle.
class MustacheTemplateRepositoryBundle : public MustacheTemplateRepository {
public:
    // The main bundle when none is given.
    MustacheTemplateRepositoryBundle(const NSBundle* bundle, std::string templateExtension,
                                     NSStringEncoding encoding = NSUTF8StringEncoding);

    const NSBundle& bundle() const { return *bundle_; }
    const std::string& templateExtension() const { return templateExtension_; }
    NSStringEncoding encoding() const { return encoding_; }

protected:
    Value templateIDForName(const std::string& name, const Value& baseTemplateID) override;
    std::optional<std::string> templateStringForTemplateID(const Value& templateID, NSError* error) override;

private:
    const NSBundle* bundle_;
    std::string templateExtension_;
    NSStringEncoding encoding_;
};
