/*
 * Turns template names into file URLs and reads the files behind them, leaving the naming rules to
 * the folder variant. A name becomes an ID by stripping the scheme from the base URL, letting a
 * temporary folder repository build the path and putting the scheme back; reading strips it again.
 * A URL without an absolute file path gives an empty path, which both methods treat as not found.
 */
#include "reports/mustache/MustacheTemplateRepositoryBaseURL.h"

#include "reports/mustache/MustacheError.h"
#include "reports/mustache/MustacheTemplateRepositoryDirectory.h"

namespace {

constexpr std::string_view fileScheme = "file://";

// The path of a file URL; "" for any other URL.
std::string filePath(const std::string& url) {
    if (url.compare(0, fileScheme.size(), fileScheme) != 0) return std::string();
    std::string path = url.substr(fileScheme.size());
    // "file://localhost/t" names the same file as "file:///t".
    if (path.rfind("localhost/", 0) == 0) path.erase(0, 9);
    return path.empty() || path[0] != '/' ? std::string() : path;
}

}  // namespace

MustacheTemplateRepositoryBaseURL::MustacheTemplateRepositoryBaseURL(std::string baseURL, std::string templateExtension,
                                                                     NSStringEncoding encoding)
    : baseURL_(std::move(baseURL)), templateExtension_(std::move(templateExtension)), encoding_(encoding) {}

Value MustacheTemplateRepositoryBaseURL::templateIDForName(const std::string& name, const Value& baseTemplateID) {
    const std::string basePath = filePath(baseURL_);
    if (basePath.empty()) return Value();
    const MustacheTemplateRepositoryDirectory folder(basePath, templateExtension_, encoding_);
    // A base ID that is not a string counts as none, so the name resolves from the base URL's
    // folder.
    const std::string path = folder.pathForName(name, baseTemplateID.isString() ? filePath(baseTemplateID.asString()) : "");
    return path.empty() ? Value() : Value(std::string(fileScheme) + path);
}

std::optional<std::string> MustacheTemplateRepositoryBaseURL::templateStringForTemplateID(const Value& templateID,
                                                                                         NSError* error) {
    const std::string path = filePath(templateID.stringValue());
    if (path.empty()) return std::nullopt;
    return contentsOfFile(path, encoding_, error);
}
