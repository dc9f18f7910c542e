/*
 * Describes a file's single version by its URL and the modification date read when the object is
 * made. The bytes are not held: replaceItemAtURL reads them from the version's URL when it is
 * called, so they are the file's contents at that time.
 */
#include "platform/services/NSFileVersion.h"

#include <filesystem>

#include "platform/foundation/NSFileManager.h"
#include "platform/services/NSMetadataQuery.h"

NSFileVersionPtr NSFileVersion::currentVersionOfItemAtURL(const NSURL& url) {
    const auto path = url.filePath();
    if (!path) return nullptr;
    const auto attributes = NSFileManager::defaultManager().attributesOfItemAtPath(*path);
    if (!attributes) return nullptr;
    // The constructor is private, so std::make_shared could not reach it.
    return NSFileVersionPtr(new NSFileVersion(url, attributes->fileModificationDate));
}

std::vector<NSFileVersionPtr> NSFileVersion::otherVersionsOfItemAtURL(const NSURL&) { return {}; }

std::vector<NSFileVersionPtr> NSFileVersion::unresolvedConflictVersionsOfItemAtURL(const NSURL&) { return {}; }

bool NSFileVersion::removeOtherVersionsOfItemAtURL(const NSURL&, NSError*) { return true; }

std::string NSFileVersion::localizedName() const {
    const auto path = url_.filePath();
    return path ? std::filesystem::path(*path).filename().string() : url_.lastPathComponent();
}

std::optional<NSURL> NSFileVersion::replaceItemAtURL(const NSURL& url, NSError* error) const {
    const auto source = url_.filePath();
    const auto target = url.filePath();
    if (!source || !target) {
        if (error) *error = NSError::withDescription(NSCocoaErrorDomain, NSFileWriteInvalidFileNameError, "Not a file URL.");
        return std::nullopt;
    }
    // Compares the path text, and equal paths return before any read, write or query update.
    if (*source == *target) return url;
    const NSFileManager& files = NSFileManager::defaultManager();
    // The source is read in full before the target is written, so a failed read leaves the target
    // as it was.
    const auto bytes = files.contentsAtPath(*source, error);
    if (!bytes || !files.writeData(*target, *bytes, true, error)) return std::nullopt;
    NSMetadataQuery::containerDidChange();
    return url;
}
