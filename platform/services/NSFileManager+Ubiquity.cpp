/*
 * Moves documents into and out of the container folder and makes share links for them, reporting
 * failures through an optional NSError. Each operation turns its URLs into paths, then checks the
 * account, then which side of the container the paths are on, and touches files only after that. A
 * move ends by telling the running metadata queries, so their results follow it.
 */
#include "platform/services/NSFileManager+Ubiquity.h"

#include <filesystem>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSUUID.h"
#include "platform/services/NSMetadataQuery.h"
#include "platform/services/UbiquityContainer.h"

namespace {

// Returns false in every case, so a bool caller can fill the error and leave in one statement. A
// null error skips building the dictionary.
bool fail(NSError* error, std::int64_t code, const std::string& path, const std::string& sentence) {
    if (error) {
        Dictionary info;
        info.set(NSLocalizedDescriptionKey, sentence);
        info.set(NSFilePathErrorKey, path);
        *error = NSError(NSCocoaErrorDomain, code, std::move(info));
    }
    return false;
}

bool signedOut(NSError* error, const std::string& path) {
    return fail(error, NSUbiquitousFileUnavailableError, path, "No cloud account is signed in.");
}

// Used for the messages only: "/docs/Plan.txt" gives "Plan.txt", while a path ending in a slash
// gives an empty name.
std::string lastComponent(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

std::optional<std::string> ubiquityIdentityToken(const NSFileManager&) { return UbiquityContainer::identityToken(); }

std::optional<NSURL> URLForUbiquityContainerIdentifier(const NSFileManager& fileManager,
                                                       const std::optional<std::string>& containerIdentifier) {
    // Tested before createDirectoryAtPath, so a signed-out call or one with an identifier leaves
    // no folder behind.
    if (containerIdentifier || !UbiquityContainer::isAccountAvailable()) return std::nullopt;
    const std::string root = UbiquityContainer::rootPath();
    if (!fileManager.createDirectoryAtPath(root, true)) return std::nullopt;
    return NSURL::fileURLWithPath(root, true);
}

bool setUbiquitous(const NSFileManager& fileManager, bool flag, const NSURL& itemURL, const NSURL& destinationURL,
                   NSError* error) {
    const std::optional<std::string> item = itemURL.filePath();
    const std::optional<std::string> destination = destinationURL.filePath();
    if (!item || !destination) return fail(error, NSFileWriteInvalidFileNameError, itemURL.absoluteString(), "Not a file URL.");
    if (!UbiquityContainer::isAccountAvailable()) return signedOut(error, *item);
    // Into the container from outside it, or out of it to outside it.
    const std::string& inside = flag ? *destination : *item;
    const std::string& outside = flag ? *item : *destination;
    // Both ends are checked, so a move within the container, or wholly outside it, fails for
    // either flag. With flag true, the destination must be inside and the item outside; with flag
    // false it is the reverse.
    if (!UbiquityContainer::containsPath(inside) || UbiquityContainer::containsPath(outside))
        return fail(error, NSFileWriteInvalidFileNameError, *destination,
                    "The file \u201C" + lastComponent(*item) + "\u201D is not where this move expects it.");
    // Subfolders are made only on the way in. The result is ignored here, and the move below
    // decides what is reported.
    if (flag) fileManager.createDirectoryAtPath(std::filesystem::path(*destination).parent_path().string(), true);
    const bool moved = fileManager.moveItemAtPath(*item, *destination, error);
    // Called even when the move failed, since the line above may still have made a folder.
    NSMetadataQuery::containerDidChange();
    return moved;
}

std::optional<NSURL> URLForPublishingUbiquitousItemAtURL(const NSFileManager& fileManager, const NSURL& url,
                                                         Date* expirationDate, NSError* error) {
    const std::optional<std::string> path = url.filePath();
    if (!path) {
        fail(error, NSFileReadInvalidFileNameError, url.absoluteString(), "Not a file URL.");
        return std::nullopt;
    }
    if (!UbiquityContainer::isAccountAvailable()) {
        signedOut(error, *path);
        return std::nullopt;
    }
    bool isDirectory = false;
    // isDirectory is filled by fileExistsAtPath, so it has to be tested after that call.
    if (!UbiquityContainer::containsPath(*path) || !fileManager.fileExistsAtPath(*path, &isDirectory) || isDirectory) {
        fail(error, NSFileReadNoSuchFileError, *path,
             "The file \u201C" + lastComponent(*path) + "\u201D is not a document of the cloud container.");
        return std::nullopt;
    }
    // The file URL's last segment is already percent-encoded.
    const std::string encodedName = NSURL::fileURLWithPath(*path).lastPathComponent();
    // A fresh UUID goes into each link, so publishing one document twice gives two different
    // links.
    auto published = NSURL::URLWithString("https://cloud.stelvane.invalid/share/" + NSUUID().UUIDString() + "/" + encodedName);
    // 30 * 24 * 3600 is 2,592,000 seconds. The recorded entry and the caller's expirationDate
    // share this one value.
    const Date expiry{Clock::now().secondsSince1970 + 30 * 24 * 3600.0};
    UbiquityContainer::recordPublishedURL({*path, published->absoluteString(), expiry});
    if (expirationDate) *expirationDate = expiry;
    return published;
}
