#pragma once

#include <string>

#include "reports/mustache/MustacheTemplateRepository.h"

// Templates are files "<directory>/<name>.<extension>". A partial name resolves from the
// folder of the template naming it ("../c" included); a leading "/" means the repository's
// own folder. Template IDs are standardised paths.
class MustacheTemplateRepositoryDirectory : public MustacheTemplateRepository {
public:
    MustacheTemplateRepositoryDirectory(std::string directoryPath, std::string templateExtension,
                                        NSStringEncoding encoding = NSUTF8StringEncoding);

    const std::string& directoryPath() const { return directoryPath_; }
    const std::string& templateExtension() const { return templateExtension_; }
    NSStringEncoding encoding() const { return encoding_; }

    // The standardised path of a name, or "" when the name designates nothing.
    std::string pathForName(const std::string& name, const std::string& basePath) const;
    // "~" expanded, "." and ".." removed.
    static std::string standardizedPath(const std::string& path);

protected:
    Value templateIDForName(const std::string& name, const Value& baseTemplateID) override;
    std::optional<std::string> templateStringForTemplateID(const Value& templateID, NSError* error) override;

private:
    std::string directoryPath_;
    std::string templateExtension_;
    NSStringEncoding encoding_;
};
