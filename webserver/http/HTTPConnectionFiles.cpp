// How HTTPConnection finds the file a request names under the document root, and the file
// response it answers with.

#include "webserver/http/HTTPConnection.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/net/PercentEncoding.h"
#include "webserver/http/DocumentRoot.h"
#include "webserver/http/HTTPAsyncFileResponse.h"
#include "webserver/http/HTTPFileResponse.h"
#include "webserver/http/HTTPLog.h"
#include "webserver/http/HTTPLogPrefix.h"

namespace {

// Files up to this length are read at once, on the connection queue.
constexpr std::uint64_t kSmallFileLength = 65536;

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// The path part of a request target, with "." and ".." segments removed as a URL resolved
// against the root would have them (they cannot climb above the root there).
std::string requestPath(std::string_view target) {
    if (const auto cut = target.find_first_of("?#"); cut != std::string_view::npos) target = target.substr(0, cut);
    for (std::string_view scheme : {"http://", "https://"}) {
        if (startsWith(target, scheme)) {
            const auto slash = target.find('/', scheme.size());
            target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
            break;
        }
    }
    if (!target.empty() && target.front() == '/') target.remove_prefix(1);

    std::vector<std::string_view> segments;
    bool trailingSlash = false;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = target.find('/', start);
        const bool last = slash == std::string_view::npos;
        if (last) slash = target.size();
        const std::string_view segment = target.substr(start, slash - start);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
            trailingSlash = last;
        } else if (segment == ".") {
            trailingSlash = last;
        } else if (!last) {
            segments.push_back(segment);
        } else {
            if (!segment.empty()) segments.push_back(segment);
            trailingSlash = segment.empty();
        }
        if (last) break;
        start = slash + 1;
    }
    std::string path;
    for (const auto& segment : segments) {
        path += '/';
        path += segment;
    }
    if (path.empty() || trailingSlash) path += '/';
    return path;
}

bool isInside(std::string_view path, std::string_view root) {
    if (path == root) return true;
    const std::string prefix = root.size() > 0 && root.back() == '/' ? std::string(root) : std::string(root) + "/";
    return startsWith(path, prefix);
}

std::optional<std::string> relativePathForURI(const void* connection, const std::string& path) {
    const auto relative = stringByRemovingPercentEncoding(requestPath(path));
    if (!relative) return std::nullopt;
    if (relative->find('\0') != std::string::npos) {
        HTTPLogWarn(logPrefix("HTTPConnection", connection) + ": Request for file with a NUL character refused");
        return std::nullopt;
    }
    return relative;
}

std::optional<DocumentRoot::OpenFile> openFileForURI(HTTPConnection& connection, const std::string& path) {
    const DocumentRoot* root = connection.config()->documentRootDirectory();
    if (root) {
        const auto relative = relativePathForURI(&connection, path);
        if (!relative) return std::nullopt;
        DocumentRoot::OpenFile file;
        switch (root->open(*relative, connection.directoryIndexFileNames(), file)) {
        case DocumentRoot::Outcome::Opened: return file;
        case DocumentRoot::Outcome::NotFound: return std::nullopt;
        case DocumentRoot::Outcome::Unchecked: break;
        }
    }
    // Checked the slow way: the path, then where its links lead.
    const auto filePath = connection.filePathForURI(path, false);
    if (!filePath) return std::nullopt;
    DocumentRoot::OpenFile file;
    file.fd = ::open(filePath->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.fd == -1) return std::nullopt;
    if (::fstat(file.fd, &file.attributes) != 0) {
        ::close(file.fd);
        return std::nullopt;
    }
    file.path = *filePath;
    return file;
}

}  // namespace

std::vector<std::string> HTTPConnection::directoryIndexFileNames() { return {"index.html", "index.htm"}; }

HTTPResponsePtr HTTPConnection::httpResponseForMethod(const std::string&, const std::string& path) {
    auto file = openFileForURI(*this, path);
    if (!file) return nullptr;
    const std::uint64_t length = std::uint64_t(file->attributes.st_size);
    if (!S_ISREG(file->attributes.st_mode)) {
        ::close(file->fd);
        return nullptr;
    }
    // A small file is read at once on this queue and goes out with its header in one write; a
    // larger one is read off the queue, portion by portion.
    if (length <= kSmallFileLength) {
        return HTTPFileResponse::initWithOpenFile(file->fd, std::move(file->path), length, weak_from_this());
    }
    ::close(file->fd);
    return HTTPAsyncFileResponse::initWithFilePath(file->path, weak_from_this());
}

std::optional<std::string> HTTPConnection::filePathForURI(const std::string& path) {
    return filePathForURI(path, false);
}

std::optional<std::string> HTTPConnection::filePathForURI(const std::string& path, bool allowDirectory) {
    const auto& documentRoot = config()->documentRoot();
    if (!documentRoot) {
        HTTPLogWarn(logPrefix("HTTPConnection", this) + ": No configured document root");
        return std::nullopt;
    }
    char realRoot[PATH_MAX];
    if (documentRoot->empty() || !::realpath(documentRoot->c_str(), realRoot)) {
        HTTPLogWarn(logPrefix("HTTPConnection", this) + ": Document root is invalid file path");
        return std::nullopt;
    }

    const auto relative = relativePathForURI(this, path);
    if (!relative) return std::nullopt;

    // Textual confinement first: a parent-directory component must not lead out of the root
    // (nor into a sibling folder whose name begins with the root's).
    const std::string root = HTTPConfig::standardizedPath(*documentRoot);
    const std::string fullPath = HTTPConfig::standardizedPath(root + "/" + *relative);
    if (!isInside(fullPath, root)) {
        HTTPLogWarn(logPrefix("HTTPConnection", this) + ": Request for file outside document root");
        return std::nullopt;
    }

    std::string candidate = fullPath;
    struct stat attributes;
    if (!allowDirectory && ::stat(fullPath.c_str(), &attributes) == 0 && S_ISDIR(attributes.st_mode)) {
        std::optional<std::string> index;
        for (const auto& name : directoryIndexFileNames()) {
            const std::string indexPath = fullPath + (fullPath.back() == '/' ? "" : "/") + name;
            if (::stat(indexPath.c_str(), &attributes) == 0 && !S_ISDIR(attributes.st_mode)) {
                index = indexPath;
                break;
            }
        }
        if (!index) return std::nullopt;
        candidate = *index;
    }

    // Then after symbolic links: a link inside the root must not serve a file outside it.
    char realPath[PATH_MAX];
    if (!::realpath(candidate.c_str(), realPath)) {
        // Nothing there: nothing will be served from it.
        if (errno == ENOENT || errno == ENOTDIR) return candidate;
        return std::nullopt;
    }
    if (!isInside(realPath, realRoot)) {
        HTTPLogWarn(logPrefix("HTTPConnection", this) + ": Request for file outside document root");
        return std::nullopt;
    }
    return std::string(realPath);
}
