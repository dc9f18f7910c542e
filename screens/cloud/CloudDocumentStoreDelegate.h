#pragma once

// The one listener of the cloud document store (the cloud file browser). Every method is
// optional; the store calls them on the main queue.

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "platform/net/NSURL.h"
#include "platform/services/NSMetadataItem.h"

class CloudDocumentStoreDelegate {
public:
    virtual ~CloudDocumentStoreDelegate() = default;

    // Sent by every availability check: whether the account is there, its token and the
    // container URL known at that moment.
    virtual void cloudAvailabilityDidChangeToState(bool cloudIsAvailable, const std::optional<std::string>& ubiquityToken,
                                                   const std::optional<NSURL>& ubiquityContainer) {}
    // Asked once, when the store builds its query: the extension (without the dot) listed names
    // must have. std::nullopt: the delegate has no say; "" lists every name with a dot.
    virtual std::optional<std::string> cloudQueryLimitedToFileExtension() { return std::nullopt; }
    // After every file-list update: the visible items in the query's order, and the names of
    // all results: those of the items first, in the same order (name i is item i's), then the
    // hidden ones.
    virtual void cloudFilesDidChange(const std::vector<NSMetadataItemPtr>& files, const std::vector<std::string>& fileNames) {}

    // A conflict the store could not settle: the cloud file, then the local file, each a
    // dictionary of "fileContents", "fileURL" and "modifiedDate". A delegate that takes them
    // answers implementsCloudFileConflict true; one written for the older name answers
    // implementsCloudFileUploadConflict true instead.
    virtual bool implementsCloudFileConflict() const { return false; }
    virtual void cloudFileConflictBetweenCloudFile(const Dictionary& cloudFile, const Dictionary& localFile) {}
    virtual bool implementsCloudFileUploadConflict() const { return false; }
    virtual void cloudFileUploadConflictWithCloudFile(const Dictionary& cloudFile, const Dictionary& localFile) {}
};
