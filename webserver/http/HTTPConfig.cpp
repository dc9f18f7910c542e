/*
 * Builds the settings object that a server's connections share, in one of two forms: with the
 * document root kept as given, or standardised and joined by a queue and limits. Both open the
 * root directory while building, and the result is handed out as a pointer to const, so it stays
 * unchanged afterwards.
 */
#include "webserver/http/HTTPConfig.h"

#include <vector>

HTTPConfigPtr HTTPConfig::initWithServer(std::weak_ptr<HTTPServer> server, std::optional<std::string> documentRoot) {
    auto config = std::shared_ptr<HTTPConfig>(new HTTPConfig);
    config->server_ = std::move(server);
    config->documentRoot_ = std::move(documentRoot);
    // An empty root opens nothing: documentRoot then holds an empty string while
    // documentRootDirectory is null.
    if (config->documentRoot_ && !config->documentRoot_->empty())
        config->documentRootDirectory_ = std::make_unique<DocumentRoot>(*config->documentRoot_);
    return config;
}

HTTPConfigPtr HTTPConfig::initWithServer(std::weak_ptr<HTTPServer> server, std::optional<std::string> documentRoot,
                                         DispatchQueuePtr queue, HTTPLimits limits) {
    auto config = std::shared_ptr<HTTPConfig>(new HTTPConfig);
    config->server_ = std::move(server);
    if (documentRoot) config->documentRoot_ = standardizedPath(*documentRoot);
    if (config->documentRoot_ && !config->documentRoot_->empty())
        config->documentRootDirectory_ = std::make_unique<DocumentRoot>(*config->documentRoot_);
    config->queue_ = std::move(queue);
    config->limits_ = limits;
    return config;
}

std::string HTTPConfig::standardizedPath(std::string_view path) {
    if (path.empty()) return {};
    const bool absolute = path.front() == '/';
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The bound includes the end of the path, so "a/" gives a last empty part, which is skipped;
    // the step past the final slash position then ends the loop.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view part = path.substr(start, slash - start);
        if (part.empty() || part == ".") {
            // repeated separators and "." say nothing
        } else if (part == "..") {
            // A ".." removes the part before it unless that is itself a kept "..". So "/a/../../b"
            // becomes "/b", the surplus ".." being dropped at the root, while the relative
            // "a/../../b" becomes "../b".
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!absolute) {
                parts.push_back(part);
            }
        } else {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    // Everything cancelled out, as in "/a/.." or "a/..": the result still has to name a directory.
    if (parts.empty()) return absolute ? std::string("/") : std::string(".");
    std::string result;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0 || absolute) result += '/';
        result += parts[i];
    }
    return result;
}
