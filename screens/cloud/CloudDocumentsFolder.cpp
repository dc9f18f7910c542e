/*
 * Finds the signed-in user's cloud container and turns document names into paths inside its
 * Documents folder. The container URL sits in one member: a background lookup refreshes it through
 * the main queue, and documentsPath fills it directly while it is empty. Paths build up from
 * container to folder to document name, and an unknown container makes the later steps answer
 * nothing. Joining a name to the folder checks nothing, so a name has to have passed refusal
 * first.
 */
#include "screens/cloud/CloudDocumentsFolder.h"

#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/services/NSFileManager+Ubiquity.h"
#include "screens/cloud/CloudDocumentError.h"

CloudDocumentsFolder::CloudDocumentsFolder(std::shared_ptr<const CloudStoreLog> log) : log_(std::move(log)) {}

bool CloudDocumentsFolder::isAccountSignedIn() {
    return ubiquityIdentityToken(NSFileManager::defaultManager()).has_value();
}

std::optional<NSURL> CloudDocumentsFolder::lookUpContainer() {
    // Held weakly, so a lookup still under way does not keep the folder alive.
    std::weak_ptr<CloudDocumentsFolder> weak = weak_from_this();
    DispatchQueue::global()->async([weak] {
        const std::optional<NSURL> url = URLForUbiquityContainerIdentifier(NSFileManager::defaultManager(), std::nullopt);
        DispatchQueue::main()->asyncFor(weak, [url](CloudDocumentsFolder& folder) { folder.containerURL_ = url; });
    });
    // The lookup's answer is posted to the main queue, where this call runs, so it cannot land
    // before this return. A lookup that finds no container clears the stored URL as well.
    return containerURL_;
}

std::optional<NSURL> CloudDocumentsFolder::documentsDirectoryURL() {
    const std::optional<NSURL> container = lookUpContainer();
    const std::optional<std::string> root = container ? container->filePath() : std::nullopt;
    if (!root) return std::nullopt;
    std::string folder = *root;
    // Both /a and /a/ become /a/Documents, without a doubled slash.
    if (folder.empty() || folder.back() != '/') folder += '/';
    folder += "Documents";
    const NSFileManager& files = NSFileManager::defaultManager();
    bool isDirectory = false;
    if (!files.fileExistsAtPath(folder, &isDirectory)) {
        files.createDirectoryAtPath(folder, true);
    } else if (!isDirectory) {
        // Someone's file: keep it and let the operations fail as for a missing document.
        logLine("[iCloud] The Documents folder is unavailable: something that is not a folder is at " + folder);
        return std::nullopt;
    }
    return NSURL::fileURLWithPath(folder, true);
}

std::optional<std::string> CloudDocumentsFolder::documentsPath() {
    // A store made for an operation has not heard from its lookup yet: the operation asks
    // itself rather than failing the first save of a session.
    if (!containerURL_ && isAccountSignedIn())
        containerURL_ = URLForUbiquityContainerIdentifier(NSFileManager::defaultManager(), std::nullopt);
    // Has to follow the assignment above, because the folder is derived from the stored URL; the
    // call also starts another background lookup.
    const std::optional<NSURL> folder = documentsDirectoryURL();
    std::optional<std::string> path = folder ? folder->filePath() : std::nullopt;
    if (path && (path->empty() || path->back() != '/')) *path += '/';
    return path;
}

std::optional<std::string> CloudDocumentsFolder::documentPath(const std::string& name) {
    const std::optional<std::string> folder = documentsPath();
    return folder ? std::optional(*folder + name) : std::nullopt;
}

bool CloudDocumentsFolder::fileExists(const std::optional<std::string>& path) {
    return path && NSFileManager::defaultManager().fileExistsAtPath(*path);
}

std::optional<NSError> CloudDocumentsFolder::refusal(std::initializer_list<std::string_view> names) const {
    if (!isAccountSignedIn()) return CloudDocumentError::notAvailable();
    for (std::string_view name : names) {
        if (name.empty()) {
            log_->detail("[iCloud] Specified document name must not be empty");
            return CloudDocumentError::emptyName();
        }
        // For a.txt and ../b the first name passes and the slash in the second answers
        // invalidName. A slash or a dot name would address something other than a document
        // directly in the folder.
        if (name == "." || name == ".." || name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
            logLine("[iCloud] The document name must be a plain file name");
            return CloudDocumentError::invalidName(std::string(name));
        }
    }
    return std::nullopt;
}
