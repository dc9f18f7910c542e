#pragma once

// The application's store of user documents in the cloud: the files of the "Documents" folder
// of the signed-in user's default container, addressed by plain file names. It reports
// availability, keeps a live file list for its one delegate (through a metadata query),
// opens, saves, deletes and shares documents, and moves files between the local documents
// folder and the cloud.
//
// Every operation with a completion calls it exactly once. Signed out, it completes with
// "iCloud is not available." (code 401); an empty name gives code 1, a name that is not a
// plain file name (".", "..", one holding "/" or NUL) code 2; other failures carry the codes
// of CloudDocumentError. Completions run on the main queue, except where a method says it
// calls its completion before returning.
//
// Main queue, like the screens that use it; deleteDocument and deleteDocumentWithName may be
// called from any queue (they start on the main queue). File work runs on the default global
// queue and posts its outcome back.
//
// The sources follow the store's three concerns: CloudDocumentStore.cpp (availability,
// container, file list), CloudDocumentStoreDocuments.cpp (documents) and
// CloudDocumentStoreSync.cpp (moving files between local and cloud, conflicts, versions,
// rename, duplicate).

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/net/NSURL.h"
#include "platform/services/NSFileVersion.h"
#include "platform/services/NSMetadataQuery.h"
#include "screens/cloud/CloudDocumentSaving.h"
#include "screens/cloud/CloudDocument.h"
#include "screens/cloud/CloudDocumentStoreDelegate.h"

class CloudDocumentStore;
using CloudDocumentStorePtr = std::shared_ptr<CloudDocumentStore>;

class CloudDocumentStore : public Object, public CloudDocumentSaving {
public:
    std::string className() const override { return "CloudDocumentStore"; }

    // Start-up: screens find the shared store by the class name "CloudDocumentStore" (made on
    // the first save), and the file previewer fetches its iCloud documents through it.
    static void registerAtStartUp();

    using DocumentCompletion =
        std::function<void(CloudDocumentPtr document, const Bytes& contents, const std::optional<NSError>& error)>;
    using StateCompletion = std::function<void(std::optional<unsigned> documentState, const std::string& userReadableDocumentState,
                                               const std::optional<NSError>& error)>;
    using ErrorCompletion = std::function<void(const std::optional<NSError>& error)>;
    using ShareCompletion = std::function<void(const std::optional<NSURL>& sharedURL, std::optional<Date> expirationDate,
                                               const std::optional<NSError>& error)>;
    using FileHandler = std::function<void(const std::string& fileName, const std::optional<NSError>& error)>;

    // ----- Availability, container and file list -----

    // The one store of the process, made on first use.
    static CloudDocumentStorePtr sharedCloud();
    // A new store, set up: container lookup, availability check, identity observer, query.
    static CloudDocumentStorePtr init();
    // Stops the shared store's query and forgets it, so the next sharedCloud starts afresh (a
    // test's new home).
    static void resetSharedCloudForTesting();
    ~CloudDocumentStore();

    // Reports to the delegate and answers whether an account is signed in.
    bool checkCloudAvailability();
    bool quickCloudCheck() const;
    // Starts a container lookup; answers whether a container URL was known before it.
    bool checkCloudUbiquityContainer();
    // Starts a container lookup; answers the URL known before it.
    std::optional<NSURL> ubiquitousContainerURL();
    // The container's "Documents" folder, made when missing; none while no container URL is
    // known, or when something that is not a folder is in its place (left untouched).
    std::optional<NSURL> ubiquitousDocumentsDirectoryURL();
    void enumerateCloudDocuments();
    void startUpdate(const NSNotification& notification);
    // Sends the delegate the current file list (on the main queue); nothing while signed out.
    void updateFiles();

    const NSMetadataQueryPtr& query() const { return query_; }
    const std::vector<std::string>& previousQueryResults() const { return previousQueryResults_; }
    void setPreviousQueryResults(std::vector<std::string> results) { previousQueryResults_ = std::move(results); }
    const std::vector<std::string>& fileList() const { return fileList_; }
    void setFileList(std::vector<std::string> fileList) { fileList_ = std::move(fileList); }
    std::weak_ptr<CloudDocumentStoreDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<CloudDocumentStoreDelegate> delegate) { delegate_ = std::move(delegate); }
    bool verboseLogging() const { return verboseLogging_; }
    void setVerboseLogging(bool on) { verboseLogging_ = on; }
    bool verboseAvailabilityLogging() const { return verboseAvailabilityLogging_; }
    void setVerboseAvailabilityLogging(bool on) { verboseAvailabilityLogging_ = on; }
    const std::string& fileExtension() const { return fileExtension_; }

    // ----- Documents -----

    // Writes the bytes under the name, replacing a file that is there, and closes the document.
    void saveAndCloseDocumentWithName(const std::string& name, const Bytes& content, DocumentCompletion completion);
    // The same for a screen's save, which hears only of an error.
    void saveAndCloseDocumentWithName(const std::string& name, const Bytes& content, Completion completion) override;
    // Creates the file when it is new; for an existing one records the change and completes at
    // once, leaving the writing to the document's own saving.
    void saveChangesToDocumentWithName(const std::string& name, const Bytes& content, DocumentCompletion completion);
    // Opens the document; a missing name is created empty.
    void retrieveCloudDocumentWithName(const std::string& name, DocumentCompletion completion);
    // An unopened document for the name, or nullptr.
    CloudDocumentPtr retrieveCloudDocumentObjectWithName(const std::string& name);
    // Calls the completion before returning.
    void documentStateForFile(const std::string& name, const StateCompletion& completion);
    // The selector runs on every state change of a document of that file, until stopped.
    bool monitorDocumentStateForFile(const std::string& name, const void* target,
                                     std::function<void(const NSNotification&)> selector);
    bool stopMonitoringDocumentStateChangesForFile(const std::string& name, const void* target);
    bool doesFileExistInCloud(const std::string& name);
    std::optional<std::uint64_t> fileSize(const std::string& name);
    std::optional<Date> fileModifiedDate(const std::string& name);
    std::optional<Date> fileCreatedDate(const std::string& name);
    std::optional<std::vector<NSURL>> getListOfCloudFiles();
    // After a delete the delegate has the new list before the completion runs. The completion
    // may be empty.
    void deleteDocumentWithName(const std::string& name, ErrorCompletion completion);
    void shareDocumentWithName(const std::string& name, ShareCompletion completion);
    // The previewer's fetch: the opened document, or nullptr after an alert saying why.
    void retrieveDocuemnt(const std::string& name, std::function<void(CloudDocumentPtr document)> handler);
    // The browser's delete: an error is shown as an alert, then given to the handler (may be empty).
    void deleteDocument(const std::string& name, ErrorCompletion handler);

    // ----- Local and cloud: upload, eviction, conflicts, versions, rename, duplicate -----

    // Moves every local document into the cloud. The handler hears of each file (hidden ones
    // with code 520); signed out it hears once, with an empty name and code 401. The
    // completion (may be empty) comes after every handler call.
    void uploadLocalOfflineDocumentsWithRepeatingHandler(FileHandler repeatingHandler, std::function<void()> completion);
    void uploadLocalDocumentToCloudWithName(const std::string& name, ErrorCompletion completion);
    void evictCloudDocumentWithName(const std::string& name, ErrorCompletion completion);
    // The current version followed by the others; none for a missing file.
    std::optional<std::vector<NSFileVersionPtr>> findUnresolvedConflictingVersionsOfFile(const std::string& name);
    void resolveConflictForFile(const std::string& name, const NSFileVersionPtr& selectedVersion);
    // Never replaces a file: a taken new name completes with code 512. Completions may be empty.
    void renameOriginalDocument(const std::string& name, const std::string& newName, ErrorCompletion completion);
    void duplicateOriginalDocument(const std::string& name, const std::string& newName, ErrorCompletion completion);

    // Old entries that only log that they are deprecated.
    static void uploadLocalOfflineDocumentsWithDelegate(const std::weak_ptr<CloudDocumentStoreDelegate>& delegate);
    static void updateFilesWithDelegate(const std::weak_ptr<CloudDocumentStoreDelegate>& delegate);

private:
    struct Private {};
    struct ConflictOutcome;

public:
    explicit CloudDocumentStore(Private);

private:
    CloudDocumentStorePtr strongSelf() { return std::static_pointer_cast<CloudDocumentStore>(shared_from_this()); }
    std::weak_ptr<CloudDocumentStore> weakSelf() { return strongSelf(); }
    void setUp();
    void tearDown();
    void verbose(const std::string& message) const;
    // Why an operation may not go on: signed out, or an empty or unusable name.
    std::optional<NSError> refusal(std::initializer_list<std::string_view> names) const;
    // The Documents folder's path with a trailing slash, and a document's path in it; none
    // while the folder is unknown.
    std::optional<std::string> documentsFolder();
    std::optional<std::string> documentPath(const std::string& name);
    static bool fileExists(const std::optional<std::string>& path);
    // The document's file attributes; none for a missing file (logged when asked).
    std::optional<NSFileAttributes> documentAttributes(const std::string& name, bool reportMissing);
    // The document a save of the bytes under the name works on, and whether its file is there
    // already; nullptr once the completion has heard why there is none.
    CloudDocumentPtr documentToSave(const char* operation, const std::string& name, const Bytes& content,
                                    const DocumentCompletion& completion, bool* exists);
    // Writes a new document's file, then runs `then`; a failure goes to the completion.
    void createDocumentFile(const char* operation, const CloudDocumentPtr& document, const DocumentCompletion& completion,
                            std::function<void()> then);
    // updateFiles, then the block on the main queue once the delegate has the list.
    void updateFilesThen(std::function<void()> after);

    // Settles a local file against its cloud copy, moving up (upload) or down: the newer copy
    // wins, equal dates with equal bytes keep the destination, else the delegate decides. `done`
    // runs once, on the main queue.
    void resolveConflict(bool upload, const char* operation, const std::string& name, const std::string& localPath,
                         const std::string& cloudPath, std::function<void(ConflictOutcome)> done);
    void overwriteDestination(bool upload, const char* operation, const std::string& name, const Bytes& contents,
                              const std::string& destinationPath, std::function<void(ConflictOutcome)> done);
    // A single file's outcome for its completion: a conflict left to the delegate is an error.
    std::function<void(ConflictOutcome)> reportConflict(const std::string& name, const std::string& cloudPath,
                                                        ErrorCompletion completion);
    void handConflictToDelegate(const Dictionary& cloudFile, const Dictionary& localFile);
    // Rename (copy false, coordinated) or duplicate (copy true).
    void moveDocument(bool copy, const std::string& name, const std::string& newName, ErrorCompletion completion);

    std::string fileExtension_ = "*";
    std::optional<NSURL> ubiquityContainer_;
    std::atomic<bool> verboseLogging_{false};
    std::atomic<bool> verboseAvailabilityLogging_{false};
    NSMetadataQueryPtr query_;
    std::vector<std::string> previousQueryResults_;
    std::vector<std::string> fileList_;
    std::weak_ptr<CloudDocumentStoreDelegate> delegate_;
    std::map<std::pair<const void*, std::string>, NSNotificationCenter::Token> monitors_;
};
