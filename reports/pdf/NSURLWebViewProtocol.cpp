/*
 * Answers web view requests for two picture schemes with files from the bundle or the documents
 * folder. canInitWithRequest picks the requests by scheme; startLoading then asks filePath for a
 * file, which splits the address through extractFileName and accepts only paths that resolve to
 * somewhere within the chosen folder. The whole file is read before the client hears anything.
 */
#include "reports/pdf/NSURLWebViewProtocol.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSPathUtilities.h"

namespace {

constexpr const char* kBundleScheme = "bundleimage";
constexpr const char* kDocumentsScheme = "documentsimage";

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The extension of the text's last path component ("" when it has none).
std::string pathExtension(const std::string& text) {
    const std::size_t slash = text.rfind('/');
    const std::size_t dot = text.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension, and neither has
    // "a.".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == text.size()) return "";
    return text.substr(dot + 1);
}

std::string withoutPathExtension(const std::string& text) {
    const std::string extension = pathExtension(text);
    return extension.empty() ? text : text.substr(0, text.size() - extension.size() - 1);
}

// The path when, with every link and "..", it stays inside the folder; "" otherwise.
std::string inside(const std::filesystem::path& folder, const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, error);
    if (error) return "";
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error) return "";
    // Compares whole components, so "/docs2/x" does not count as inside "/docs". The folder itself
    // is refused too, since the path must have a component left over.
    auto mismatch = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    if (mismatch.first != root.end() || mismatch.second == resolved.end()) return "";
    return resolved.string();
}

}  // namespace

void NSURLWebViewProtocol::registerProtocol() { NSURLProtocol::registerClass(NSURLProtocol::classOf<NSURLWebViewProtocol>(kClassName)); }

bool NSURLWebViewProtocol::canInitWithRequest(const NSURLRequest& request) {
    const std::string scheme = lowered(request.URL().scheme());
    return scheme == kDocumentsScheme || scheme == kBundleScheme;
}

void NSURLWebViewProtocol::extractFileName(std::string& fileName, std::string& fileExtension, std::string& urlPrefix) const {
    const std::string address = request().URL().absoluteString();
    fileExtension = pathExtension(address);
    const std::string lower = lowered(address);
    if (lower.rfind(kBundleScheme, 0) == 0) urlPrefix = kBundleScheme;
    else if (lower.rfind(kDocumentsScheme, 0) == 0) urlPrefix = kDocumentsScheme;
    std::string name = address;
    const std::string cut = urlPrefix + "://";
    for (std::size_t at = name.find(cut); !cut.empty() && at != std::string::npos; at = name.find(cut, at)) name.erase(at, cut.size());
    fileName = withoutPathExtension(name);
}

std::string NSURLWebViewProtocol::filePath() const {
    std::string name, extension, prefix;
    extractFileName(name, extension, prefix);
    const std::string file = extension.empty() ? name : name + "." + extension;
    if (file.empty()) return "";
    if (prefix == kBundleScheme) {
        const std::filesystem::path resources = NSBundle::mainBundle().resourcePath();
        // Pictures live in the bundle's images folder; other resources at its top.
        for (const std::filesystem::path& folder : {resources, resources / "images"}) {
            // The top folder is tried first and wins over "images". Both are checked against the
            // resource folder, and a directory of the requested name is passed over.
            const std::string path = inside(resources, folder / file);
            std::error_code error;
            if (!path.empty() && std::filesystem::is_regular_file(path, error)) return path;
        }
        return "";
    }
    const std::filesystem::path documents = directoryPath(NSDocumentDirectory);
    // A file starting with "/" replaces the left side of the join, so the joined path is what has
    // to be checked. Whether the file exists shows only on opening.
    return inside(documents, documents / file);
}

void NSURLWebViewProtocol::startLoading() {
    auto response = std::make_shared<const NSURLResponse>(request().URL(), std::nullopt, NSURLResponseUnknownLength, std::nullopt);
    Bytes bytes;
    const std::string path = filePath();
    // With no path, or a file that does not open, the client still gets a response, empty data and
    // a normal finish.
    if (!path.empty()) {
        std::ifstream file(path, std::ios::binary);
        if (file) bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // The client expects the response before the data, and the finish last.
    client().URLProtocolDidReceiveResponse(*this, response, NSURLCacheStoragePolicy::NotAllowed);
    client().URLProtocolDidLoadData(*this, bytes);
    client().URLProtocolDidFinishLoading(*this);
}
