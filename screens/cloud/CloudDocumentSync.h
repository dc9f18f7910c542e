#pragma once

// Moving files between the local documents folder and the cloud, settling a conflict between a
// local and a cloud copy (the newer wins; equal dates with different bytes go to the store's
// delegate), file versions, rename and duplicate.
//
// Main queue; file work runs on the default global queue and posts its outcome back. The names
// in conflict are those of the file list's previous query results, given with each move.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "platform/services/NSFileVersion.h"
#include "screens/cloud/CloudDocumentAccess.h"
#include "screens/cloud/CloudDocumentStoreDelegate.h"
#include "screens/cloud/CloudStoreLog.h"

class CloudDocumentsFolder;

class CloudDocumentSync : public std::enable_shared_from_this<CloudDocumentSync> {
public:
    using ErrorCompletion = CloudDocumentAccess::ErrorCompletion;
    using FileHandler = std::function<void(const std::string& fileName, const std::optional<NSError>& error)>;

    // An eviction that finds the cloud copy not needed deletes it as a document.
    CloudDocumentSync(std::shared_ptr<CloudDocumentsFolder> folder, std::shared_ptr<CloudDocumentAccess> documents,
                      std::shared_ptr<const CloudStoreLog> log);

    // Hears of the conflicts the store could not settle.
    void setDelegate(std::weak_ptr<CloudDocumentStoreDelegate> delegate) { delegate_ = std::move(delegate); }

    // Moves every local document into the cloud. The handler hears of each file (hidden ones
    // with code 520); signed out it hears once, with an empty name and code 401. The
    // completion (may be empty) comes after every handler call.
    void uploadLocalOfflineDocumentsWithRepeatingHandler(const std::vector<std::string>& conflicts, FileHandler repeatingHandler,
                                                         std::function<void()> completion);
    void uploadLocalDocumentToCloudWithName(const std::string& name, const std::vector<std::string>& conflicts,
                                            ErrorCompletion completion);
    void evictCloudDocumentWithName(const std::string& name, const std::vector<std::string>& conflicts, ErrorCompletion completion);
    // The current version followed by the others; none for a missing file.
    std::optional<std::vector<NSFileVersionPtr>> findUnresolvedConflictingVersionsOfFile(const std::string& name);
    void resolveConflictForFile(const std::string& name, const NSFileVersionPtr& selectedVersion);
    // Neither replaces a file: a taken new name completes with code 512. Completions may be empty.
    void renameOriginalDocument(const std::string& name, const std::string& newName, ErrorCompletion completion);
    void duplicateOriginalDocument(const std::string& name, const std::string& newName, ErrorCompletion completion);

private:
    struct ConflictOutcome;

    // Settles a local file against its cloud copy, moving up (upload) or down: the newer copy
    // wins, equal dates with equal bytes keep the destination, else the delegate decides. Runs
    // on the global queue with the log's copy; `done` runs once, on the main queue.
    void resolveConflict(const CloudStoreLog& log, bool upload, const char* operation, const std::string& name,
                         const std::string& localPath, const std::string& cloudPath, std::function<void(ConflictOutcome)> done);
    void overwriteDestination(bool upload, const char* operation, const std::string& name, const Bytes& contents,
                              const std::string& destinationPath, std::function<void(ConflictOutcome)> done);
    // A single file's outcome for its completion: a conflict left to the delegate is an error.
    static std::function<void(ConflictOutcome)> reportConflict(const std::string& name, const std::string& cloudPath,
                                                               ErrorCompletion completion);
    void handConflictToDelegate(const Dictionary& cloudFile, const Dictionary& localFile);
    // Rename (copy false, coordinated) or duplicate (copy true).
    void moveDocument(bool copy, const std::string& name, const std::string& newName, ErrorCompletion completion);

    // Set once: read from the global queue too.
    const std::shared_ptr<CloudDocumentsFolder> folder_;
    const std::shared_ptr<CloudDocumentAccess> documents_;
    std::shared_ptr<const CloudStoreLog> log_;
    std::weak_ptr<CloudDocumentStoreDelegate> delegate_;
};
