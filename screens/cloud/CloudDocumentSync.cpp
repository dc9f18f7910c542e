/*
 * Moves documents between the local documents folder and the cloud, and decides which copy
 * survives when both places hold one. Upload and evict calls check the account and read the cloud
 * path on the caller's queue, do the disk work on the global queue and post the result to the main
 * queue. A file that the caller's list marks as conflicting goes through resolveConflict, which
 * chooses a route by date and contents and ends in a ConflictOutcome; each caller turns that into
 * its own callback. Version lookups and version resolution run synchronously, while rename and
 * duplicate share moveDocument.
 */
#include "screens/cloud/CloudDocumentSync.h"

#include <algorithm>
#include <cstdio>

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/StringFormat.h"
#include "platform/services/NSFileCoordinator.h"
#include "platform/services/NSFileManager+Ubiquity.h"
#include "platform/services/NSMetadataQuery.h"
#include "screens/cloud/CloudDocumentError.h"
#include "screens/cloud/CloudDocumentsFolder.h"

namespace {

// These labels travel through resolveConflict to overwriteDestination, where a failed cloud
// overwrite puts the label in its log line and its error. They are string literals with static
// lifetime, so asynchronous blocks can capture the bare pointer.
constexpr const char* kUploadAll = "uploadLocalOfflineDocumentsWithRepeatingHandler:completion:";
constexpr const char* kUploadOne = "uploadLocalDocumentToCloudWithName:completion:";
constexpr const char* kEvict = "evictCloudDocumentWithName:completion:";

NSURL urlOf(const std::string& path) { return NSURL::fileURLWithPath(path); }

// Adds the separating slash itself, unlike the cloud paths below, which are the folder path and
// the name joined directly. The cloud folder path therefore has to end in a slash.
std::string localPathOf(const std::string& name) { return directoryPath(NSDocumentDirectory) + "/" + name; }

// Matches the whole string exactly, including case, with a linear search on each call.
bool contains(const std::vector<std::string>& list, const std::string& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}

// One side of a conflict as the delegate sees it.
struct ConflictFile {
    // Attributes and contents are both read once, in the constructor, so the comparison and a
    // later overwrite work from the same bytes even if the file changes meanwhile. The whole file
    // is held in memory, even when the dates alone settle the conflict.
    std::string path;
    // Empty when no attributes could be read, which is how resolveConflict recognises a missing
    // file. The contents cannot serve for that, because an existing file may also have zero bytes.
    std::optional<NSFileAttributes> attributes;
    Bytes contents;

    explicit ConflictFile(std::string at) : path(std::move(at)) {
        const NSFileManager& files = NSFileManager::defaultManager();
        attributes = files.attributesOfItemAtPath(path);
        contents = files.contentsAtPath(path).value_or(Bytes{});
    }
    // The default date is only a fallback: resolveConflict returns before comparing dates when
    // either side has no attributes.
    Date modified() const { return attributes ? attributes->fileModificationDate : Date{}; }
    // The keys are the ones CloudDocumentStoreDelegate promises, so renaming one breaks its
    // implementers. The URL goes in as its absolute string, not as an NSURL.
    Dictionary description() const {
        return Dictionary{{"fileContents", Value(contents)}, {"fileURL", urlOf(path).absoluteString()}, {"modifiedDate", modified()}};
    }
};

// What a conflict resolution says at each step, in one direction.
struct ConflictTexts {
    // The fields are worded by role, not by place: on upload the destination is the cloud file, on
    // eviction it is the local one. The two tables below are filled by position, so reordering
    // these fields means reordering both tables.
    const char* destinationNewer;
    const char* sourceNewer;
    const char* sameDate;
    const char* sameContents;
    const char* differentContents;
};

// Source is the local file, destination the cloud file.
constexpr ConflictTexts kUploadTexts = {
    "[iCloud] The iCloud file was modified more recently than the local file. The local file will be deleted and the iCloud "
    "file will be preserved.",
    "[iCloud] The local file was modified more recently than the iCloud file. The iCloud file will be overwritten with the "
    "contents of the local file.",
    "[iCloud] The local file and iCloud file have the same modification date. Before overwriting or deleting, the document "
    "store will check if both files have the same content.",
    "[iCloud] The contents of the local file and the contents of the iCloud file match. The local file will be deleted.",
    "[iCloud] Both the iCloud file and the local file were last modified at the same time, however their contents do not "
    "match. You'll need to handle the conflict using the cloudFileConflictBetweenCloudFile:andLocalFile: delegate method.",
};

// The roles are swapped here: source is the cloud file, destination the local file. The first text
// therefore speaks of a newer local file, where the upload table speaks of a newer cloud file.
constexpr ConflictTexts kEvictionTexts = {
    "[iCloud] The local file was modified more recently than the iCloud file. The iCloud file will be deleted and the local "
    "file will be preserved.",
    "[iCloud] The iCloud file was modified more recently than the local file. The local file will be overwritten with the "
    "contents of the iCloud file.",
    "[iCloud] The iCloud file and local file have the same modification date. Before overwriting or deleting, the document "
    "store will check if both files have the same content.",
    "[iCloud] The contents of the iCloud file and the contents of the local file match. The iCloud file will be deleted.",
    "[iCloud] Both the local file and the iCloud file were last modified at the same time, however their contents do not "
    "match. You'll need to handle the conflict using the cloudFileConflictBetweenCloudFile:andLocalFile: delegate method.",
};

}  // namespace

// The object has to be owned by a shared_ptr before a move is requested, since the methods call
// shared_from_this to stay alive until their background work ends.
CloudDocumentSync::CloudDocumentSync(std::shared_ptr<CloudDocumentsFolder> folder, std::shared_ptr<CloudDocumentAccess> documents,
                                     std::shared_ptr<const CloudStoreLog> log)
    : folder_(std::move(folder)), documents_(std::move(documents)), log_(std::move(log)) {}

// What a conflict came to. The source is the copy being moved (the local file on upload, the
// cloud file on eviction), the destination the copy already where it would go.
struct CloudDocumentSync::ConflictOutcome {
    // The kind names the route taken, not its success: a failed delete still arrives as
    // SourceDeleted and a failed overwrite as DestinationOverwritten, each with the error set.
    // Missing carries an error each time, HandedToDelegate none.
    enum class Kind { SourceDeleted, DestinationOverwritten, HandedToDelegate, Missing } kind;
    std::optional<NSError> error;
};

// ----- Upload -----

void CloudDocumentSync::uploadLocalOfflineDocumentsWithRepeatingHandler(const std::vector<std::string>& conflicts,
                                                                        FileHandler repeatingHandler, std::function<void()> completion) {
    log_->detail("[iCloud] Beginning local file upload to iCloud. This process may take a long time.");
    // The signed-out answer is posted rather than called directly, so the caller hears nothing
    // before this method has returned. The handler must not be empty, while the completion is
    // tested before use.
    if (!CloudDocumentsFolder::isAccountSignedIn()) {
        DispatchQueue::main()->async([repeatingHandler, completion] {
            repeatingHandler("", CloudDocumentError::notAvailable());
            if (completion) completion();
        });
        return;
    }
    // The folder path is read before the hop to the global queue, and the block below gets its own
    // copies of the path, the conflict list and the log settings. An absent path does not stop the
    // run; each plain move then fails with its own error.
    const std::optional<std::string> cloudFolder = folder_->documentsPath();
    auto self = shared_from_this();
    DispatchQueue::global()->async([self, cloudFolder, conflicts, log = *log_, repeatingHandler, completion] {
        const std::vector<std::string> entries =
            NSFileManager::defaultManager().contentsOfDirectoryAtPath(directoryPath(NSDocumentDirectory)).value_or(std::vector<std::string>{});
        // The name array is built just for this message, so the work is skipped unless verbose
        // logging is on.
        if (log.verbose) {
            Array names(entries.begin(), entries.end());
            logLine(stringWithFormat("[iCloud] Files stored locally available for uploading: %@", Value(std::move(names))));
        }
        // The completion waits for the overwrites that finish later, so it comes last.
        DispatchGroup overwrites;
        for (std::size_t index = 0; index < entries.size(); ++index) {
            const std::string& name = entries[index];
            const std::string localPath = localPathOf(name);
            // This test comes before the conflict test, so a dot file is reported as hidden and
            // stays where it is even if the conflict list names it.
            if (name[0] == '.') {
                DispatchQueue::main()->async(
                    [repeatingHandler, name] { repeatingHandler(name, CloudDocumentError::hiddenFile(name)); });
            } else if (contains(conflicts, name)) {
                // The group is entered before the conflict is handed over, because the outcome
                // arrives later on the main queue. Each enter needs its one leave, which relies on
                // resolveConflict running its callback exactly once; a lost callback would hold
                // back the completion forever.
                overwrites.enter();
                self->resolveConflict(log, true, kUploadAll, name, localPath, cloudFolder ? *cloudFolder + name : "",
                                      [repeatingHandler, name, overwrites](ConflictOutcome outcome) mutable {
                                          if (outcome.kind == ConflictOutcome::Kind::DestinationOverwritten ||
                                              outcome.kind == ConflictOutcome::Kind::Missing)
                                              repeatingHandler(name, outcome.error);
                                          // Leaving after the handler call keeps the completion
                                          // behind the last handler call.
                                          overwrites.leave();
                                      });
            } else {
                log.detail(stringWithFormat("[iCloud] Uploading %@ to iCloud (%i out of %lu)", name, int(index), entries.size()));
                // The error is filled in beforehand because a missing cloud folder short-circuits
                // the condition below and setUbiquitous never runs. The handler then still
                // receives a write failure.
                NSError error = CloudDocumentError::writeFailed(std::nullopt);
                const bool moved = cloudFolder && setUbiquitous(NSFileManager::defaultManager(), true, urlOf(localPath),
                                                                urlOf(*cloudFolder + name), &error);
                if (!moved) logLine(stringWithFormat("[iCloud] Error while uploading document from local directory: %@", error.description()));
                DispatchQueue::main()->async([repeatingHandler, name, moved, error] {
                    repeatingHandler(name, moved ? std::nullopt : std::optional<NSError>(error));
                });
            }
        }
        log.detail("[iCloud] Finished uploading all local files to iCloud");
        // With no conflicts the group is already empty and the completion is posted at once. It
        // still comes last, because the handler calls were posted earlier to the same serial main
        // queue.
        overwrites.notify(DispatchQueue::main(), [completion] {
            if (completion) completion();
        });
    });
}

// The completion is called without a test, so it must not be empty.
void CloudDocumentSync::uploadLocalDocumentToCloudWithName(const std::string& name, const std::vector<std::string>& conflicts,
                                                           ErrorCompletion completion) {
    log_->detail(stringWithFormat("[iCloud] Attempting to upload document, %@", name));
    // A refusal completes before this method returns, on the caller's own queue; the later
    // outcomes arrive through the main queue.
    if (auto refused = folder_->refusal({name})) return completion(refused);
    const std::optional<std::string> cloudFolder = folder_->documentsPath();
    auto self = shared_from_this();
    DispatchQueue::global()->async([self, name, cloudFolder, conflicts, log = *log_, completion] {
        const std::string localPath = localPathOf(name);
        const std::string cloudPath = cloudFolder ? *cloudFolder + name : "";
        if (contains(conflicts, localPath)) {
            return self->resolveConflict(log, true, kUploadOne, name, localPath, cloudPath, reportConflict(name, cloudPath, completion));
        }
        log.detail(stringWithFormat("[iCloud] Uploading %@ to iCloud", localPath));
        NSError error = CloudDocumentError::writeFailed(std::nullopt);
        const bool moved = cloudFolder && setUbiquitous(NSFileManager::defaultManager(), true, urlOf(localPath), urlOf(cloudPath), &error);
        if (!moved) logLine(stringWithFormat("[iCloud] Error while uploading document from local directory: %@", error.description()));
        DispatchQueue::main()->async([completion, moved, error] { completion(moved ? std::nullopt : std::optional<NSError>(error)); });
        log.detail("[iCloud] Finished uploading local file to iCloud");
    });
}

// The mirror image of the single upload: setUbiquitous gets false, and the cloud path becomes the
// source and the local path the destination. The completion must not be empty.
void CloudDocumentSync::evictCloudDocumentWithName(const std::string& name, const std::vector<std::string>& conflicts,
                                                   ErrorCompletion completion) {
    log_->detail(stringWithFormat("[iCloud] Attempting to evict iCloud document, %@", name));
    if (auto refused = folder_->refusal({name})) return DispatchQueue::main()->async([completion, refused] { completion(refused); });
    const std::optional<std::string> cloudFolder = folder_->documentsPath();
    auto self = shared_from_this();
    DispatchQueue::global()->async([self, name, cloudFolder, conflicts, log = *log_, completion] {
        const std::string localPath = localPathOf(name);
        const std::string cloudPath = cloudFolder ? *cloudFolder + name : "";
        if (contains(conflicts, localPath))
            return self->resolveConflict(log, false, kEvict, name, localPath, cloudPath, reportConflict(name, cloudPath, completion));
        log.detail(stringWithFormat("[iCloud] Evicting %@ from iCloud", localPath));
        // The preset error stands when there is no cloud folder to move from, so the caller then
        // hears that the document was not found.
        NSError error = CloudDocumentError::notFound(name, std::nullopt);
        const bool moved = cloudFolder && setUbiquitous(NSFileManager::defaultManager(), false, urlOf(cloudPath), urlOf(localPath), &error);
        if (!moved) logLine(stringWithFormat("[iCloud] Error while evicting document from local directory: %@", error.description()));
        DispatchQueue::main()->async([completion, moved, error] { completion(moved ? std::nullopt : std::optional<NSError>(error)); });
        log.detail("[iCloud] Finished evicting iCloud document. Successfully moved to local storage.");
    });
}

// ----- Conflicts -----

void CloudDocumentSync::resolveConflict(const CloudStoreLog& log, bool upload, const char* operation, const std::string& name,
                                        const std::string& localPath, const std::string& cloudPath,
                                        std::function<void(ConflictOutcome)> done) {
    log.detail("[iCloud] Conflict between local file and remote file, attempting to automatically resolve");
    const ConflictFile cloud(cloudPath), local(localPath);
    if (!cloud.attributes || !local.attributes) {
        // When both files are missing, the cloud path is the one named.
        const std::string& missing = cloud.attributes ? localPath : cloudPath;
        logLine(stringWithFormat("[iCloud] File not found: %@", missing));
        // The error is built while the block is being created, because the path it refers to
        // belongs to the caller and may be gone when the block runs.
        return DispatchQueue::main()->async([done, error = CloudDocumentError::notFound(name, urlOf(missing))] { done({ConflictOutcome::Kind::Missing, error}); });
    }
    // From here on the rules speak of source and destination alone, so one set of comparisons
    // serves both directions.
    const ConflictFile& source = upload ? local : cloud;
    const ConflictFile& destination = upload ? cloud : local;
    const ConflictTexts& texts = upload ? kUploadTexts : kEvictionTexts;
    auto self = shared_from_this();
    // The copy being moved is not needed: the local file goes at once, the cloud one as a delete.
    auto deleteSource = [self, upload, name, localPath, done] {
        // Both ways of deleting end here, so the callback gets the same kind whether the delete
        // worked or not, and the error makes the difference.
        auto report = [localPath, done](const std::optional<NSError>& error) {
            if (error) logLine(stringWithFormat("[iCloud] Error deleting %@.\n\n%@", urlOf(localPath).absoluteString(), error->description()));
            done({ConflictOutcome::Kind::SourceDeleted, error});
        };
        if (!upload) {
            // A document's delete starts on the main queue.
            return DispatchQueue::main()->async(
                [documents = self->documents_, name, report] { documents->deleteDocumentWithName(name, report); });
        }
        // The local file is removed right here on the global queue; just the report moves to the
        // main queue.
        NSError error;
        const bool removed = NSFileManager::defaultManager().removeItemAtPath(localPath, &error);
        DispatchQueue::main()->async([report, removed, error] { report(removed ? std::nullopt : std::optional(error)); });
    };
    // For example, take a cloud file changed at 12:05 and a local one changed at 12:00. On upload
    // the cloud file is the destination and newer, so the local file is deleted. On eviction the
    // cloud file is the source, so this test fails, the next one holds and the local file is
    // overwritten. The later copy survives either way.
    if (destination.modified() > source.modified()) {
        logLine(texts.destinationNewer);
        return deleteSource();
    }
    // This route replaces the destination's contents and leaves the source file in place.
    if (destination.modified() < source.modified()) {
        logLine(texts.sourceNewer);
        return overwriteDestination(upload, operation, name, source.contents, destination.path, done);
    }
    logLine(texts.sameDate);
    // Dates are equal here, so the bytes decide. Identical copies make the source redundant and it
    // is deleted as if it were older.
    if (cloud.contents == local.contents) {
        logLine(texts.sameContents);
        return deleteSource();
    }
    logLine(texts.differentContents);
    // Neither file is touched on this route. The descriptions are made now because both
    // ConflictFile objects are gone by the time the block runs. The delegate is told before the
    // callback, so it knows of the conflict before the caller's completion runs.
    DispatchQueue::main()->async([self, cloudFile = cloud.description(), localFile = local.description(), done] {
        self->handConflictToDelegate(cloudFile, localFile);
        done({ConflictOutcome::Kind::HandedToDelegate, std::nullopt});
    });
}

void CloudDocumentSync::overwriteDestination(bool upload, const char* operation, const std::string& name, const Bytes& contents,
                                             const std::string& destinationPath, std::function<void(ConflictOutcome)> done) {
    // This direction is a plain file write on the current global queue; no document is opened.
    if (!upload) {
        // The local file takes the cloud bytes.
        const bool written = NSFileManager::defaultManager().writeData(destinationPath, contents, true);
        if (!written) logLine(stringWithFormat("[iCloud] Failed to overwrite file at URL: %@", urlOf(destinationPath).absoluteString()));
        return DispatchQueue::main()->async([done, written, url = urlOf(destinationPath)] {
            done({ConflictOutcome::Kind::DestinationOverwritten, written ? std::nullopt : std::optional(CloudDocumentError::writeFailed(url))});
        });
    }
    // The cloud file is saved over as a document, from the main queue.
    auto document = std::make_shared<CloudDocument>(urlOf(destinationPath));
    document->setContents(contents);
    DispatchQueue::main()->async([self = shared_from_this(), operation, document, name, done] {
        // The callback holds its own reference to the document, which keeps it alive until the
        // save has finished.
        document->saveToURL(document->fileURL(), UIDocumentSaveOperation::ForOverwriting, [self, operation, document, name, done](bool saved) {
            if (!saved) {
                logLine(stringWithFormat("[iCloud] Error while overwriting old iCloud file: %s", operation));
                return done({ConflictOutcome::Kind::DestinationOverwritten,
                             CloudDocumentError::overwriteFailed(operation, document->fileURL(), name)});
            }
            // The save has already succeeded, so the result of closing is ignored and the outcome
            // carries no error.
            document->closeWithCompletionHandler([done](bool) { done({ConflictOutcome::Kind::DestinationOverwritten, std::nullopt}); });
        });
    });
}

// Turns a route into a plain error or success. Only the delegate route needs translating: it
// carries no error of its own, yet the file has not moved, so the caller gets an in-conflict
// error. Other routes pass their error through.
std::function<void(CloudDocumentSync::ConflictOutcome)> CloudDocumentSync::reportConflict(const std::string& name,
                                                                                          const std::string& cloudPath,
                                                                                          ErrorCompletion completion) {
    return [name, cloudPath, completion](ConflictOutcome outcome) {
        if (outcome.kind == ConflictOutcome::Kind::HandedToDelegate) return completion(CloudDocumentError::inConflict(name, urlOf(cloudPath)));
        completion(outcome.error);
    };
}

void CloudDocumentSync::handConflictToDelegate(const Dictionary& cloudFile, const Dictionary& localFile) {
    // The delegate is held weakly. If it is gone, or implements neither method, nothing is called
    // here and the conflict outcome is still reported.
    auto delegate = delegate_.lock();
    if (!delegate) return;
    // The newer method wins: a delegate that answers true to both questions hears of the conflict
    // once.
    if (delegate->implementsCloudFileConflict()) return delegate->cloudFileConflictBetweenCloudFile(cloudFile, localFile);
    if (!delegate->implementsCloudFileUploadConflict()) return;
    logLine("[iCloud] WARNING: cloudFileUploadConflictWithCloudFile:andLocalFile is deprecated and will become unavailable in a "
        "future version. Use cloudFileConflictBetweenCloudFile:andLocalFile instead.");
    delegate->cloudFileUploadConflictWithCloudFile(cloudFile, localFile);
}

// ----- Versions -----

std::optional<std::vector<NSFileVersionPtr>> CloudDocumentSync::findUnresolvedConflictingVersionsOfFile(const std::string& name) {
    log_->detail(stringWithFormat("[iCloud] Preparing to find all version conflicts for %@", name));
    if (folder_->refusal({name})) return std::nullopt;
    log_->detail(stringWithFormat("[iCloud] Checking for existance of %@", name));
    const std::optional<std::string> path = folder_->documentPath(name);
    // The path is dereferenced below without another test, which relies on fileExists answering
    // false for an absent path.
    if (!folder_->fileExists(path)) {
        logLine(stringWithFormat("[iCloud] File not found: %@", name));
        return std::nullopt;
    }
    log_->detail(stringWithFormat("[iCloud] %@ exists at the correct path, proceeding to find the conflicts", name));
    const NSURL url = urlOf(*path);
    std::vector<NSFileVersionPtr> versions;
    // Without a current version the list starts directly with the other versions, so the first
    // entry is not guaranteed to be the current one. The others are added as the system gives
    // them, with no filter on their resolved state.
    if (NSFileVersionPtr current = NSFileVersion::currentVersionOfItemAtURL(url)) versions.push_back(current);
    for (const NSFileVersionPtr& other : NSFileVersion::otherVersionsOfItemAtURL(url)) versions.push_back(other);
    return versions;
}

void CloudDocumentSync::resolveConflictForFile(const std::string& name, const NSFileVersionPtr& selectedVersion) {
    log_->detail(stringWithFormat("[iCloud] Preparing to resolve version conflict for %@", name));
    if (folder_->refusal({name})) return;
    log_->detail(stringWithFormat("[iCloud] Checking for existance of %@", name));
    const std::optional<std::string> path = folder_->documentPath(name);
    if (!folder_->fileExists(path)) return logLine(stringWithFormat("[iCloud] File not found: %@", name));
    log_->detail(stringWithFormat("[iCloud] %@ exists at the correct path, proceeding to resolve the conflict", name));
    const NSURL url = urlOf(*path);
    const NSFileVersionPtr current = NSFileVersion::currentVersionOfItemAtURL(url);
    // Versions are compared by value, since the caller's object may come from an earlier lookup. A
    // null selection, or one equal to the current version, keeps the file's present contents.
    if (selectedVersion && !(current && *current == *selectedVersion)) {
        log_->detail(stringWithFormat("[iCloud] The current version (%@) of %@ matches the selected version. Resolving conflict...",
                                 selectedVersion->URL().absoluteString(), name));
        selectedVersion->replaceItemAtURL(url);
    }
    // This has to follow the replacement, because the selected version is itself one of the other
    // versions and would be removed before its contents were used.
    NSFileVersion::removeOtherVersionsOfItemAtURL(url);
    log_->detail(stringWithFormat("[iCloud] Removing all unresolved other versions of %@", name));
    // Marking a version resolved is what stops the system from listing it as an unresolved
    // conflict.
    for (const NSFileVersionPtr& version : NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url)) version->setResolved(true);
    log_->detail(stringWithFormat("[iCloud] Finished resolving conflicts for %@", name));
}

// ----- Rename and duplicate -----

void CloudDocumentSync::renameOriginalDocument(const std::string& name, const std::string& newName, ErrorCompletion completion) {
    log_->detail(stringWithFormat("[iCloud] Attempting to rename document, %@, to the new name: %@", name, newName));
    moveDocument(false, name, newName, std::move(completion));
}

void CloudDocumentSync::duplicateOriginalDocument(const std::string& name, const std::string& newName,
                                                  ErrorCompletion completion) {
    log_->detail(stringWithFormat("[iCloud] Attempting to duplicate document, %@", name));
    moveDocument(true, name, newName, std::move(completion));
}

void CloudDocumentSync::moveDocument(bool copy, const std::string& name, const std::string& newName, ErrorCompletion completion) {
    // Each exit goes through this helper, so the completion arrives on the main queue after this
    // method has returned, and an empty one is skipped.
    auto finish = [completion](const std::optional<NSError>& error) {
        if (completion) DispatchQueue::main()->async([completion, error] { completion(error); });
    };
    if (auto refused = folder_->refusal({name, newName})) return finish(refused);
    const std::optional<std::string> path = folder_->documentPath(name);
    const std::optional<std::string> newPath = folder_->documentPath(newName);
    // An absent new path is reported the same way as a missing source, with the old name and its
    // URL if there is one. Past this point both paths are dereferenced freely.
    if (!folder_->fileExists(path) || !newPath) {
        const std::optional<NSURL> url = path ? std::optional(urlOf(*path)) : std::nullopt;
        logLine(stringWithFormat("[iCloud] File does not exist at path: %@", url ? Value(url->absoluteString()) : Value()));
        return finish(CloudDocumentError::notFound(name, url));
    }
    // Renaming a document to its own name ends here as well, since the file was just found at that
    // path.
    if (folder_->fileExists(newPath)) {
        logLine(stringWithFormat("[iCloud] File already exists at path: %@", urlOf(*newPath).absoluteString()));
        return finish(CloudDocumentError::alreadyExists(newName, urlOf(*newPath)));
    }
    log_->detail(copy ? "[iCloud] Files passed existence check, preparing to duplicate"
                      : "[iCloud] Files passed existence check, preparing to rename");
    // The block captures copies only and not this object, so it can outlive it.
    DispatchQueue::global()->async([log = *log_, copy, name, newName, from = *path, to = *newPath, finish] {
        const NSFileManager& files = NSFileManager::defaultManager();
        NSError error;
        // Starts false so that a coordinated move whose block never runs counts as a failure.
        bool done = false;
        if (copy) {
            log.detail("[iCloud] Duplicating Files");
            done = files.copyItemAtPath(from, to, &error);
            NSMetadataQuery::containerDidChange();
        } else {
            // The coordinator calls its block before it returns, which is why the block may
            // capture the local result and error by reference.
            NSFileCoordinator().coordinateWritingItemAtURL(urlOf(from), NSFileCoordinator::ForMoving, urlOf(to),
                                                           NSFileCoordinator::ForReplacing, nullptr, [&](const NSURL&, const NSURL&) {
                                                               log.detail("[iCloud] Renaming Files");
                                                               done = files.moveItemAtPath(from, to, &error);
                                                           });
        }
        if (done) {
            log.detail(copy ? "[iCloud] Duplicated Files" : "[iCloud] Renamed Files");
            return finish(std::nullopt);
        }
        logLine(stringWithFormat(copy ? "[iCloud] Failed to duplicate file, %@, with new name: %@. Error: %@"
                                        : "[iCloud] Failed to rename file, %@, to new name: %@. Error: %@",
                                   name, newName, error.description()));
        finish(error);
    });
}
