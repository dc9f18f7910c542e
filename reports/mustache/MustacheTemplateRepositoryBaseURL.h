#pragma once

#include <string>

#include "reports/mustache/MustacheTemplateRepository.h"

// Templates under a base URL, named as in the folder variant. Only file URLs
// ("file:///t") can be read; template IDs are standardised file URLs.
class MustacheTemplateRepositoryBaseURL : public MustacheTemplateRepository {
public:
    MustacheTemplateRepositoryBaseURL(std::string baseURL, std::string templateExtension,
                                      NSStringEncoding encoding = NSUTF8StringEncoding);

    const std::string& baseURL() const { return baseURL_; }
    const std::string& templateExtension() const { return templateExtension_; }
    NSStringEncoding encoding() const { return encoding_; }

protected:
    Value templateIDForName(const std::string& name, const Value& baseTemplateID) override;
    std::optional<std::string> templateStringForTemplateID(const Value& templateID, NSError* error) override;

private:
    std::string baseURL_;
    std::string templateExtension_;
    NSStringEncoding encoding_;
};
