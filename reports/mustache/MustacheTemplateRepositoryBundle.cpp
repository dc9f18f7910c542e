/*
 * Looks templates up as bundle resources and uses the standardised resource path as template ID,
 * so reading needs only the ID.
 */
#include "reports/mustache/MustacheTemplateRepositoryBundle.h"

#include "platform/foundation/NSBundle.h"
#include "reports/mustache/MustacheTemplateRepositoryDirectory.h"

// Keeps the bundle's address only, so a bundle passed in must outlive the repository.
MustacheTemplateRepositoryBundle::MustacheTemplateRepositoryBundle(const NSBundle* bundle, std::string templateExtension,
                                                                   NSStringEncoding encoding)
    : bundle_(bundle ? bundle : &NSBundle::mainBundle()), templateExtension_(std::move(templateExtension)),
      encoding_(encoding) {}

Value MustacheTemplateRepositoryBundle::templateIDForName(const std::string& name, const Value&) {
    // The test for ".." looks at the substring, so "a..b" is refused too; an empty name or one
    // with a NUL byte also designates nothing.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos ||
        name.find('\0') != std::string::npos)
        return Value();
    auto path = bundle_->pathForResource(name, templateExtension_);
    if (!path) return Value();
    return Value(MustacheTemplateRepositoryDirectory::standardizedPath(*path));
}

std::optional<std::string> MustacheTemplateRepositoryBundle::templateStringForTemplateID(const Value& templateID,
                                                                                        NSError* error) {
    return contentsOfFile(templateID.stringValue(), encoding_, error);
}
