/*
 * Maps template names to standardised file paths and reads those files. The ID of one template
 * serves as the base path for the partials it names, so nested partials resolve step by step, each
 * from the folder of the file that names it.
 */
#include "reports/mustache/MustacheTemplateRepositoryDirectory.h"

#include <cstdlib>
#include <filesystem>

MustacheTemplateRepositoryDirectory::MustacheTemplateRepositoryDirectory(std::string directoryPath,
                                                                         std::string templateExtension,
                                                                         NSStringEncoding encoding)
    : directoryPath_(std::move(directoryPath)), templateExtension_(std::move(templateExtension)), encoding_(encoding) {}

std::string MustacheTemplateRepositoryDirectory::standardizedPath(const std::string& path) {
    std::string expanded = path;
    if (expanded == "~" || expanded.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        if (home && *home) expanded = std::string(home) + expanded.substr(1);
    }
    // Purely textual: the disk is not consulted and links are not followed. Spellings such as
    // "/t/a/../b" and "/t/b" give one ID and so share a cache entry. Trailing slashes go, but "/"
    // itself stays.
    std::string normal = std::filesystem::path(expanded).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

std::string MustacheTemplateRepositoryDirectory::pathForName(const std::string& name, const std::string& basePath) const {
    std::string relative = name;
    std::string base = basePath;
    if (!relative.empty() && relative[0] == '/') {
        relative.erase(0, 1);
        base.clear();
    }
    // Both "" and "/" arrive here empty and designate nothing.
    if (relative.empty()) return std::string();
    const std::string file = templateExtension_.empty() ? relative : relative + "." + templateExtension_;
    if (!base.empty()) {
        const auto slash = base.rfind('/');
        // With base "/t/a/b.mustache", name "../c" and extension "mustache", the folder is "/t/a/"
        // and "/t/a//../c.mustache" becomes "/t/c.mustache". A base without a slash is a file in
        // the current folder.
        const std::string folder = slash == std::string::npos ? "." : base.substr(0, slash + 1);
        return standardizedPath(folder + "/" + file);
    }
    return standardizedPath(directoryPath_ + "/" + file);
}

Value MustacheTemplateRepositoryDirectory::templateIDForName(const std::string& name, const Value& baseTemplateID) {
    const std::string path = pathForName(name, baseTemplateID.isString() ? baseTemplateID.asString() : std::string());
    return path.empty() ? Value() : Value(path);
}

std::optional<std::string> MustacheTemplateRepositoryDirectory::templateStringForTemplateID(const Value& templateID,
                                                                                           NSError* error) {
    return contentsOfFile(templateID.stringValue(), encoding_, error);
}
