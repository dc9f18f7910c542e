/*
 * Saves, opens, lists, shares, deletes and watches the files of the cloud documents folder by
 * name. Each operation given a name first asks the folder whether it is refused, then turns the
 * name into a path, and works on a CloudDocument made for that call or on the file itself. Results
 * come through completions, some run before the method returns and others later, so a caller must
 * be ready for both. Continuations hold the object through shared_from_this, so it has to be owned
 * by a shared_ptr. The only state changed here is the table of monitors, keyed by target and path.
 */
#include "screens/cloud/CloudDocumentAccess.h"

#include <cstdio>

#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/StringFormat.h"
#include "platform/services/NSFileCoordinator.h"
#include "platform/services/NSFileManager+Ubiquity.h"
#include "screens/cloud/CloudDocumentError.h"
#include "screens/cloud/CloudDocumentsFolder.h"
#include "screens/cloud/CloudFileList.h"

namespace {

// Lets an error carry no URL when the folder gave no path, instead of a URL made from nothing.
std::optional<NSURL> optionalURLOf(const std::optional<std::string>& path) {
    return path ? std::optional<NSURL>(NSURL::fileURLWithPath(*path)) : std::nullopt;
}

}  // namespace

CloudDocumentAccess::CloudDocumentAccess(std::shared_ptr<CloudDocumentsFolder> folder, std::shared_ptr<CloudFileList> fileList,
                                         std::shared_ptr<const CloudStoreLog> log)
    : folder_(std::move(folder)), fileList_(std::move(fileList)), log_(std::move(log)) {}

// The notification center holds the observer blocks, and these do not hold this object, so they
// would go on firing after it is gone unless removed here.
CloudDocumentAccess::~CloudDocumentAccess() { stopMonitoringAll(); }

// Shared start of both saves. A nullptr result means the completion has already been called with
// the error, so the caller must just return. The exists flag is written only when a document is
// returned.
CloudDocumentPtr CloudDocumentAccess::documentToSave(const char* operation, const std::string& name, const Bytes& content,
                                                     const DocumentCompletion& completion, bool* exists) {
    if (auto refused = folder_->refusal({name})) {
        completion(nullptr, {}, refused);
        return nullptr;
    }
    const std::optional<std::string> path = folder_->documentPath(name);
    if (!path) {
        logLine(stringWithFormat("[iCloud] Error while creating the document: %s", operation));
        // Hands the caller's bytes back with the error, while a refused name above gives empty
        // bytes.
        completion(nullptr, content, CloudDocumentError::createFailed(operation, std::nullopt));
        return nullptr;
    }
    *exists = folder_->fileExists(path);
    auto document = std::make_shared<CloudDocument>(NSURL::fileURLWithPath(*path));
    // Only sets the bytes in memory. Nothing reaches the disk until the caller creates the file or
    // records a change and closes.
    document->setContents(content);
    return document;
}

// Exactly one of two things follows the save: on success only the continuation runs, and it must
// call the completion itself; on failure the completion is called here and the continuation is
// dropped. The operation pointer is kept until the save ends, so it must point to text that lasts,
// such as the static names the callers pass.
void CloudDocumentAccess::createDocumentFile(const char* operation, const CloudDocumentPtr& document,
                                             const DocumentCompletion& completion, std::function<void()> then) {
    auto self = shared_from_this();
    document->saveToURL(document->fileURL(), UIDocumentSaveOperation::ForCreating, [self, operation, document, completion, then](bool saved) {
        if (saved) return then();
        logLine(stringWithFormat("[iCloud] Error while creating the document: %s", operation));
        completion(document, document->contents(), CloudDocumentError::createFailed(operation, document->fileURL()));
    });
}

void CloudDocumentAccess::saveAndCloseDocumentWithName(const std::string& name, const Bytes& content,
                                                       DocumentCompletion completion) {
    static const char* const operation = "saveAndCloseDocumentWithName:withContent:completion:";
    log_->detail("[iCloud] Beginning document save");
    bool exists = false;
    const CloudDocumentPtr document = documentToSave(operation, name, content, completion, &exists);
    if (!document) return;
    // The bytes were put in place by setContents, which records no change, so without this mark
    // closing an existing document would have nothing to write.
    document->updateChangeCount(UIDocumentChangeKind::Done);
    // Closing writes the recorded change.
    auto close = [self = shared_from_this(), document, completion](const char* saved, const char* failed) {
        // The block holds the document and this object until the close is over, as the caller's
        // own pointers may be gone by then. The failed text is a format with one %s for the
        // operation name.
        document->closeWithCompletionHandler([self, document, completion, saved, failed](bool closed) {
            if (closed) {
                self->log_->detail(saved);
                return completion(document, document->contents(), std::nullopt);
            }
            logLine(stringWithFormat(failed, operation));
            completion(document, document->contents(), CloudDocumentError::saveFailed(operation, document->fileURL()));
        });
    };
    if (exists) {
        log_->detail("[iCloud] Document exists, saving and closing");
        return close("[iCloud] Saved and closed document", "[iCloud] Error while saving document: %s");
    }
    log_->detail("[iCloud] Document is new, saving and then closing");
    // A new file takes two steps in turn: create it, then close it. If the first fails,
    // createDocumentFile reports the error and close is never called, so the completion still runs
    // once.
    createDocumentFile(operation, document, completion, [close] {
        close("[iCloud] New document closed and saved successfully", "[iCloud] Error while saving and closing document: %s");
    });
}

void CloudDocumentAccess::saveChangesToDocumentWithName(const std::string& name, const Bytes& content,
                                                        DocumentCompletion completion) {
    static const char* const operation = "saveChangesToDocumentWithName:withContent:completion:";
    log_->detail("[iCloud] Beginning document change save");
    bool exists = false;
    const CloudDocumentPtr document = documentToSave(operation, name, content, completion, &exists);
    if (!document) return;
    if (exists) {
        log_->detail("[iCloud] Document exists, saving changes");
        // For an existing file the completion runs at once, before this method returns, and
        // without error means that the change is recorded, not that it is on disk. Use
        // saveAndCloseDocumentWithName when the write has to be finished first.
        document->updateChangeCount(UIDocumentChangeKind::Done);
        return completion(document, document->contents(), std::nullopt);
    }
    log_->detail("[iCloud] Document is new, saving");
    // A new file, in contrast, is written before the completion runs, since it is called only from
    // the continuation of a successful creating save.
    createDocumentFile(operation, document, completion, [self = shared_from_this(), document, completion] {
        self->log_->detail("[iCloud] New document created successfully, recorded changes");
        completion(document, document->contents(), std::nullopt);
    });
}

// Opens the named file and passes on its document and bytes. Reading can write: a name without a
// file gets an empty one created. A caller that must not create files has to check first, as
// retrieveDocuemnt does.
void CloudDocumentAccess::retrieveCloudDocumentWithName(const std::string& name, DocumentCompletion completion) {
    static const char* const operation = "retrieveCloudDocumentWithName:completion:";
    log_->detail(stringWithFormat("[iCloud] Retrieving iCloud document, %@", name));
    if (auto refused = folder_->refusal({name})) return completion(nullptr, {}, refused);
    // Declared outside the try so that the handler at the end can still name the file; it stays
    // empty if the exception came before the path was known.
    std::optional<NSURL> url;
    try {
        const std::optional<std::string> path = folder_->documentPath(name);
        url = optionalURLOf(path);
        auto self = shared_from_this();
        if (!folder_->fileExists(path)) {
            log_->detail(stringWithFormat("[iCloud] The document, %@, does not exist and will be created as an empty document", name));
            // An absent path also ends up in this branch, so the URL is checked before use. Below
            // the branch it is used unchecked, which relies on fileExists answering false for an
            // absent path.
            if (!url) return completion(nullptr, {}, CloudDocumentError::createFailed(operation, url));
            auto document = std::make_shared<CloudDocument>(*url);
            return createDocumentFile(operation, document, completion, [self, document, completion] {
                self->log_->detail("[iCloud] Saved and opened the document");
                completion(document, document->contents(), std::nullopt);
            });
        }
        log_->detail(stringWithFormat("[iCloud] The document, %@, already exists and will be opened", name));
        auto document = std::make_shared<CloudDocument>(*url);
        const unsigned state = document->documentState();
        // The bits are tested in order and the first match decides. A document both closed and in
        // conflict is therefore opened, and the conflict branch is reached only by one that is not
        // closed.
        if (state & UIDocumentStateClosed) {
            log_->detail("[iCloud] Document is closed and will be opened");
            document->openWithCompletionHandler([self, document, url, completion](bool opened) {
                if (opened) {
                    self->log_->detail("[iCloud] Opened document");
                    return completion(document, document->contents(), std::nullopt);
                }
                logLine(stringWithFormat("[iCloud] Error while retrieving document: %s", operation));
                // The document is passed along even on failure, so callers must look at the error
                // and not only at the pointer.
                completion(document, document->contents(), CloudDocumentError::retrieveFailed(operation, url));
            });
        } else if (state & UIDocumentStateInConflict) {
            log_->detail("[iCloud] Document in conflict. The document may not contain correct data. An error will be returned "
                    "along with the other parameters in the completion handler.");
            logLine(stringWithFormat("[iCloud] Error while retrieving document, %@, because the document is in conflict", name));
            // Posted rather than called directly, so the completion runs after this method has
            // returned, on the main queue. The error is built now and copied into the block, so
            // the block needs neither the name nor this object.
            DispatchQueue::main()->async([document, error = CloudDocumentError::inConflict(name, url), completion] {
                completion(document, document->contents(), error);
            });
        } else if (state & UIDocumentStateEditingDisabled) {
            log_->detail("[iCloud] Document editing disabled. The document is not currently editable, use the "
                    "documentStateForFile: method to determine when the document is available again. The document and its "
                    "contents will still be passed as parameters in the completion handler.");
            // Disabled editing is no error here: the document comes with an absent error, and the
            // caller has to check the state before changing it.
            DispatchQueue::main()->async([document, completion] { completion(document, document->contents(), std::nullopt); });
        } else {
            // A state the store does not know what to do with: the caller still hears.
            logLine(stringWithFormat("[iCloud] Error while retrieving document: %s", operation));
            DispatchQueue::main()->async([document, error = CloudDocumentError::retrieveFailed(operation, url), completion] {
                completion(document, document->contents(), error);
            });
        }
    } catch (const std::exception& exception) {
        // Covers what is thrown while this method is still running. Blocks that run after it has
        // returned are outside this try.
        logLine(stringWithFormat("[iCloud] Caught exception while retrieving document: %@\n\n%s", exception.what(), operation));
        completion(nullptr, {}, CloudDocumentError::retrieveFailed(operation, url));
    }
}

// Makes a new document object on each call and neither opens it nor creates a file, so its
// contents are empty until the caller opens it. The result is nullptr for a refused name or an
// absent path, but not for a missing file.
CloudDocumentPtr CloudDocumentAccess::retrieveCloudDocumentObjectWithName(const std::string& name) {
    log_->detail(stringWithFormat("[iCloud] Retrieving CloudDocument object with name: %@", name));
    if (folder_->refusal({name})) return nullptr;
    const std::optional<std::string> path = folder_->documentPath(name);
    if (!path) return nullptr;
    // Whether the file exists decides only which message is logged; the returned object is made
    // the same way in both cases.
    log_->detail(stringWithFormat(folder_->fileExists(path) ? "[iCloud] The document, %@, exists and will be returned as an CloudDocument object"
                                              : "[iCloud] The document, %@, does not exist but will be returned as an empty "
                                                "CloudDocument object",
                             name));
    return std::make_shared<CloudDocument>(NSURL::fileURLWithPath(*path));
}

// Calls the completion before returning, on every path. retrieveDocuemnt depends on this, because
// the block it passes captures its locals by reference; making this asynchronous would leave that
// block with dangling references.
void CloudDocumentAccess::documentStateForFile(const std::string& name, const StateCompletion& completion) {
    if (auto refused = folder_->refusal({name})) return completion(std::nullopt, "", refused);
    const std::optional<std::string> path = folder_->documentPath(name);
    if (!folder_->fileExists(path)) {
        logLine(stringWithFormat("[iCloud] File not found: %@", name));
        // A missing file gives an absent state with this text, a refused name an absent state with
        // an empty text; the errors tell them apart as well.
        return completion(std::nullopt, "No document available", CloudDocumentError::notFound(name, optionalURLOf(path)));
    }
    const CloudDocument document(NSURL::fileURLWithPath(*path));
    completion(document.documentState(), document.stateDescription(), std::nullopt);
}

// Runs the selector on each state change of a document with this file's path. The target serves
// only as part of the key and is never dereferenced here, so whatever the selector captures must
// stay valid until monitoring stops.
bool CloudDocumentAccess::monitorDocumentStateForFile(const std::string& name, const void* target,
                                                      std::function<void(const NSNotification&)> selector) {
    log_->detail(stringWithFormat("[iCloud] Preparing to monitor for changes to %@", name));
    if (folder_->refusal({name})) return false;
    log_->detail(stringWithFormat("[iCloud] Checking for existance of %@", name));
    const std::optional<std::string> path = folder_->documentPath(name);
    if (!folder_->fileExists(path)) {
        logLine(stringWithFormat("[iCloud] File not found: %@", name));
        return false;
    }
    // Makes a second call for the same target and file replace the first. Without it the new token
    // would overwrite the old one in the table, and the old observer would keep firing with no way
    // to remove it. Coming after the checks, it leaves an earlier monitor alone when the call
    // fails.
    stopMonitoringDocumentStateChangesForFile(name, target);
    // Any document of the file, whichever operation made it.
    monitors_[{target, *path}] = NSNotificationCenter::defaultCenter().addObserverForName(
        UIDocumentStateChangedNotification, nullptr, [path = *path, selector = std::move(selector)](const NSNotification& n) {
            // The observer is registered for no particular sender, so it hears the changes of
            // other documents too. Comparing paths picks out this file, and a sender that is not a
            // UIDocument gives null and is passed over.
            const auto document = n.objectAs<UIDocument>();
            if (document && document->fileURL().filePath() == path) selector(n);
        });
    char address[32];
    std::snprintf(address, sizeof address, "%p", target);
    log_->detail(stringWithFormat("[iCloud] Now successfully monitoring for changes to %@ on %@", name, address));
    return true;
}

// The result tells whether the file exists, not whether a monitor was found: true is also returned
// when nothing was being watched, and false can follow a removal that did take place.
bool CloudDocumentAccess::stopMonitoringDocumentStateChangesForFile(const std::string& name, const void* target) {
    log_->detail(stringWithFormat("[iCloud] Preparing to stop monitoring document changes to %@", name));
    if (folder_->refusal({name})) return false;
    log_->detail(stringWithFormat("[iCloud] Checking for existance of %@", name));
    const std::optional<std::string> path = folder_->documentPath(name);
    if (!path) return false;
    // Done before the existence check below, so that a monitor can still be removed after its file
    // has been deleted.
    if (auto monitor = monitors_.find({target, *path}); monitor != monitors_.end()) {
        // The token lives in the table entry, so the observer has to be removed before the entry
        // is erased.
        NSNotificationCenter::defaultCenter().removeObserver(monitor->second);
        monitors_.erase(monitor);
    }
    if (!folder_->fileExists(path)) {
        logLine(stringWithFormat("[iCloud] File not found: %@", name));
        return false;
    }
    log_->detail(stringWithFormat("[iCloud] Stopped monitoring document state changes to %@", name));
    return true;
}

void CloudDocumentAccess::stopMonitoringAll() {
    for (const auto& [key, token] : monitors_) NSNotificationCenter::defaultCenter().removeObserver(token);
    // Emptying the table makes a second call do nothing, which matters because the destructor
    // calls this again after an explicit stop.
    monitors_.clear();
}

bool CloudDocumentAccess::doesFileExistInCloud(const std::string& name) {
    // The refusal comes first and cuts the test short, so no path is asked for when the name is
    // refused.
    return !folder_->refusal({name}) && folder_->fileExists(folder_->documentPath(name));
}

// Common lookup for the size and the two dates. A refused name, an absent path and a file without
// attributes all give nullopt; the flag only decides whether the last two are logged.
std::optional<NSFileAttributes> CloudDocumentAccess::documentAttributes(const std::string& name, bool reportMissing) {
    if (folder_->refusal({name})) return std::nullopt;
    const std::optional<std::string> path = folder_->documentPath(name);
    auto attributes = path ? NSFileManager::defaultManager().attributesOfItemAtPath(*path) : std::nullopt;
    if (!attributes && reportMissing) logLine(stringWithFormat("[iCloud] File not found: %@", name));
    return attributes;
}

std::optional<std::uint64_t> CloudDocumentAccess::fileSize(const std::string& name) {
    const auto attributes = documentAttributes(name, true);
    // An empty file gives 0 and a missing one nullopt, so callers should test the optional itself
    // and not the number.
    return attributes ? std::optional(attributes->fileSize) : std::nullopt;
}

std::optional<Date> CloudDocumentAccess::fileModifiedDate(const std::string& name) {
    const auto attributes = documentAttributes(name, true);
    return attributes ? std::optional(attributes->fileModificationDate) : std::nullopt;
}

std::optional<Date> CloudDocumentAccess::fileCreatedDate(const std::string& name) {
    // Passes false, so asking for the creation date of a missing file leaves no line in the log,
    // unlike the size and the modification date.
    const auto attributes = documentAttributes(name, false);
    return attributes ? std::optional(attributes->fileCreationDate) : std::nullopt;
}

// Has no name to check, so it tests the sign-in directly. An empty folder gives an empty list,
// while nullopt means the folder could not be listed or no account is signed in.
std::optional<std::vector<NSURL>> CloudDocumentAccess::getListOfCloudFiles() {
    log_->detail("[iCloud] Getting list of iCloud documents");
    if (!CloudDocumentsFolder::isAccountSignedIn()) return std::nullopt;
    const std::optional<std::string> folder = folder_->documentsPath();
    const auto names = folder ? NSFileManager::defaultManager().contentsOfDirectoryAtPath(*folder) : std::nullopt;
    if (!names) return std::nullopt;
    std::vector<NSURL> urls;
    urls.reserve(names->size());
    // Joined without a separator, so the folder path has to end in a slash: "/Docs/" and "a.txt"
    // give "/Docs/a.txt".
    for (const std::string& name : *names) urls.push_back(NSURL::fileURLWithPath(*folder + name));
    log_->detail("[iCloud] Retrieved list of iCloud documents");
    return urls;
}

// Checks the name on the calling queue, deletes on a background queue and reports on the main
// queue. The completion may be null.
void CloudDocumentAccess::deleteDocumentWithName(const std::string& name, ErrorCompletion completion) {
    static const char* const operation = "deleteDocumentWithName:completion:";
    // Used for each failure, including those found at once, so the caller never hears of one
    // before this method returns.
    auto finish = [completion](const std::optional<NSError>& error) {
        if (completion) DispatchQueue::main()->async([completion, error] { completion(error); });
    };
    log_->detail("[iCloud] Attempting to delete document");
    if (auto refused = folder_->refusal({name})) return finish(refused);
    std::optional<std::string> path;
    try {
        path = folder_->documentPath(name);
        if (!folder_->fileExists(path)) {
            logLine(stringWithFormat("[iCloud] File not found: %@", name));
            return finish(CloudDocumentError::notFound(name, optionalURLOf(path)));
        }
        log_->detail("[iCloud] File exists, attempting to delete it");
        // A weak pointer keeps a pending delete from holding this object alive. The block
        // therefore takes copies of the path and the log, which it can use even when the object is
        // gone.
        std::weak_ptr<CloudDocumentAccess> weak = weak_from_this();
        DispatchQueue::global()->async([weak, path = *path, completion, finish, log = *log_] {
            NSError error;
            bool removed = false;
            // Deleting through the coordinator lets other users of the file, such as the sync
            // service, take part. The block runs before this call returns, which is why it may
            // capture the locals by reference. The flag starts as false, so a coordination that
            // never runs the block counts as a failure.
            NSFileCoordinator().coordinateWritingItemAtURL(NSURL::fileURLWithPath(path), NSFileCoordinator::ForDeleting, nullptr,
                                                           [&](const NSURL&) {
                                                               removed = NSFileManager::defaultManager().removeItemAtPath(path, &error);
                                                           });
            if (!removed) {
                logLine("[iCloud] An error occurred while deleting the document: " + error.description());
                return finish(error);
            }
            log.detail("[iCloud] The document has been deleted");
            // The delegate has the new list before the caller hears the delete is done.
            const auto deleted = [completion] {
                if (completion) completion(std::nullopt);
            };
            // The same block is passed twice: to the list update, which runs it when done, and as
            // the alternative for an object that no longer exists, so the caller hears of the
            // delete either way.
            DispatchQueue::main()->asyncFor(weak, [deleted](CloudDocumentAccess& self) { self.fileList_->update(deleted); }, deleted);
        });
    } catch (const std::exception& exception) {
        logLine(stringWithFormat("[iCloud] Caught exception while deleting file: %@\n\n%s", exception.what(), operation));
        // Reached for exceptions thrown up to the queueing of the delete; the background block
        // runs outside this try and reports through its own calls to finish.
        finish(CloudDocumentError::writeFailed(optionalURLOf(path)));
    }
}

// Publishes the file and passes on its public URL with the expiry date. Unlike in a delete, the
// completion is called without a null check, so it must be set. Success and failure both arrive on
// the main queue.
void CloudDocumentAccess::shareDocumentWithName(const std::string& name, ShareCompletion completion) {
    static const char* const operation = "shareDocumentWithName:completion:";
    auto finish = [completion](std::optional<NSURL> url, std::optional<Date> expiry, std::optional<NSError> error) {
        DispatchQueue::main()->async([completion, url, expiry, error] { completion(url, expiry, error); });
    };
    log_->detail("[iCloud] Attempting to share document");
    if (auto refused = folder_->refusal({name})) return finish(std::nullopt, std::nullopt, refused);
    std::optional<std::string> path;
    try {
        path = folder_->documentPath(name);
        if (!folder_->fileExists(path)) {
            logLine(stringWithFormat("[iCloud] File not found: %@", name));
            return finish(std::nullopt, std::nullopt, CloudDocumentError::notFound(name, optionalURLOf(path)));
        }
        log_->detail("[iCloud] File exists, preparing to share it");
        // Publishing can take long, so it is kept off the calling queue. The block captures no
        // pointer to this object, only copies, and so finishes even if the object is released
        // meanwhile.
        DispatchQueue::global()->async([path = *path, finish, log = *log_] {
            NSError error;
            Date expiry;
            const std::optional<NSURL> shared =
                URLForPublishingUbiquitousItemAtURL(NSFileManager::defaultManager(), NSURL::fileURLWithPath(path), &expiry, &error);
            log.detail("[iCloud] Shared iCloud document");
            // The expiry is passed on only together with a URL; on failure the local still holds
            // its starting value and would tell the caller nothing.
            if (shared) finish(shared, expiry, std::nullopt);
            else finish(std::nullopt, std::nullopt, error);
        });
    } catch (const std::exception& exception) {
        logLine(stringWithFormat("[iCloud] Caught exception while sharing file: %@\n\n%s", exception.what(), operation));
        finish(std::nullopt, std::nullopt, CloudDocumentError::writeFailed(optionalURLOf(path)));
    }
}

// Retrieval for the user interface: problems are shown to the user here, and the handler gets just
// a document or nullptr. It has to be set, as it is called unchecked.
void CloudDocumentAccess::retrieveDocuemnt(const std::string& name, std::function<void(CloudDocumentPtr)> handler) {
    // For failures found before retrieval starts. The message is shown at once, but the handler is
    // posted, so it does not run inside the caller's own call.
    auto fail = [handler](const std::optional<NSError>& error) {
        MessageHelper::ShowError(error);
        DispatchQueue::main()->async([handler] { handler(nullptr); });
    };
    // Checked first: retrieving a missing name would create an empty file of that name.
    if (auto refused = folder_->refusal({name})) return fail(refused);
    const std::optional<std::string> path = folder_->documentPath(name);
    if (!folder_->fileExists(path)) return fail(CloudDocumentError::notFound(name, optionalURLOf(path)));
    auto self = shared_from_this();
    // Between the check above and this call the file may vanish; retrieval then creates an empty
    // one, so the check narrows that case but does not rule it out.
    retrieveCloudDocumentWithName(name, [self, handler](CloudDocumentPtr document, const Bytes&, const std::optional<NSError>& error) {
        if (error || !document) {
            MessageHelper::ShowError(error);
            return handler(nullptr);
        }
        // The state is looked up by the file name taken back from the document. Capturing by
        // reference works only because documentStateForFile calls this block before it returns.
        self->documentStateForFile(document->localizedName(), [&](std::optional<unsigned> state, const std::string&,
                                                                  const std::optional<NSError>& stateError) {
            if (stateError) {
                MessageHelper::ShowError(stateError);
                handler(nullptr);
            } else if (state == UIDocumentStateInConflict) {
                // A conflict comes as a state without an error, so there is no error to show and a
                // general failure text is used in its place.
                MessageHelper::ShowMessage(LocalizedStrings::OperationFailed(), false);
                handler(nullptr);
            } else {
                handler(document);
            }
        });
    });
}

// Deletes and shows any error before the handler hears of it. The block runs on the main queue,
// where deleteDocumentWithName sends its results. ShowError is called after a success too, with an
// absent error, and must accept that.
void CloudDocumentAccess::deleteDocument(const std::string& name, ErrorCompletion handler) {
    deleteDocumentWithName(name, [handler](const std::optional<NSError>& error) {
        MessageHelper::ShowError(error);
        if (handler) handler(error);
    });
}
