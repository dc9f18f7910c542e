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
// Main queue, like the screens that use it. File work runs on the default global queue and
// posts its outcome back.
//
// The store answers its callers and keeps the delegate and the account's availability; its
// parts do the work: CloudDocumentsFolder (container, Documents folder, which names may be
// used), CloudFileList (the live list), CloudDocumentAccess (documents) and CloudDocumentSync
// (moving files between local and cloud, conflicts, versions, rename, duplicate).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/net/NSURL.h"
#include "platform/services/NSFileVersion.h"
#include "platform/services/NSMetadataQuery.h"
#include "screens/cloud/CloudDocument.h"
#include "screens/cloud/CloudDocumentAccess.h"
#include "screens/cloud/CloudDocumentSaving.h"
#include "screens/cloud/CloudDocumentStoreDelegate.h"
#include "screens/cloud/CloudDocumentSync.h"
#include "screens/cloud/CloudStoreLog.h"

class CloudDocumentsFolder;
class CloudFileList;

class CloudDocumentStore;
using CloudDocumentStorePtr = std::shared_ptr<CloudDocumentStore>;

class CloudDocumentStore : public Object, public CloudDocumentSaving {
public:
    std::string className() const override { return "CloudDocumentStore"; }

    // Start-up: screens find the shared store by the class name "CloudDocumentStore" (made on
    // the first save), and the file previewer fetches its iCloud documents through it.
    static void registerAtStartUp();

    using DocumentCompletion = CloudDocumentAccess::DocumentCompletion;
    using StateCompletion = CloudDocumentAccess::StateCompletion;
    using ErrorCompletion = CloudDocumentAccess::ErrorCompletion;
    using ShareCompletion = CloudDocumentAccess::ShareCompletion;
    using FileHandler = CloudDocumentSync::FileHandler;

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
    std::weak_ptr<CloudDocumentStoreDelegate> delegate() const { return delegate_; }
    // The file list and the moves between local and cloud tell the delegate too.
    void setDelegate(std::weak_ptr<CloudDocumentStoreDelegate> delegate);
    bool verboseLogging() const { return log_->verbose; }
    void setVerboseLogging(bool on) { log_->verbose = on; }
    bool verboseAvailabilityLogging() const { return verboseAvailabilityLogging_; }
    void setVerboseAvailabilityLogging(bool on) { verboseAvailabilityLogging_ = on; }
    // A screen's save, which hears only of an error.
    void saveAndCloseDocumentWithName(const std::string& name, const Bytes& content, Completion completion) override;

    // What follows is done by the parts and described there.

    // CloudDocumentsFolder; the container check answers whether a URL was known before the lookup.
    bool checkCloudUbiquityContainer();
    std::optional<NSURL> ubiquitousContainerURL();
    std::optional<NSURL> ubiquitousDocumentsDirectoryURL();

    // CloudFileList.
    void enumerateCloudDocuments();
    void startUpdate(const NSNotification& notification);
    void updateFiles();
    const NSMetadataQueryPtr& query() const;
    void setQuery(NSMetadataQueryPtr query);
    const std::vector<std::string>& previousQueryResults() const;
    void setPreviousQueryResults(std::vector<std::string> results);
    const std::vector<std::string>& fileList() const;
    void setFileList(std::vector<std::string> fileList);
    const std::string& fileExtension() const;

    // CloudDocumentAccess.
    void saveAndCloseDocumentWithName(const std::string& name, const Bytes& content, DocumentCompletion completion);
    void saveChangesToDocumentWithName(const std::string& name, const Bytes& content, DocumentCompletion completion);
    void retrieveCloudDocumentWithName(const std::string& name, DocumentCompletion completion);
    CloudDocumentPtr retrieveCloudDocumentObjectWithName(const std::string& name);
    void documentStateForFile(const std::string& name, const StateCompletion& completion);
    bool monitorDocumentStateForFile(const std::string& name, const void* target,
                                     std::function<void(const NSNotification&)> selector);
    bool stopMonitoringDocumentStateChangesForFile(const std::string& name, const void* target);
    bool doesFileExistInCloud(const std::string& name);
    std::optional<std::uint64_t> fileSize(const std::string& name);
    std::optional<Date> fileModifiedDate(const std::string& name);
    std::optional<Date> fileCreatedDate(const std::string& name);
    std::optional<std::vector<NSURL>> getListOfCloudFiles();
    void deleteDocumentWithName(const std::string& name, ErrorCompletion completion);
    void shareDocumentWithName(const std::string& name, ShareCompletion completion);
    void retrieveDocuemnt(const std::string& name, std::function<void(CloudDocumentPtr document)> handler);
    void deleteDocument(const std::string& name, ErrorCompletion handler);

    // CloudDocumentSync, with the previous query results as the names in conflict.
    void uploadLocalOfflineDocumentsWithRepeatingHandler(FileHandler repeatingHandler, std::function<void()> completion);
    void uploadLocalDocumentToCloudWithName(const std::string& name, ErrorCompletion completion);
    void evictCloudDocumentWithName(const std::string& name, ErrorCompletion completion);
    std::optional<std::vector<NSFileVersionPtr>> findUnresolvedConflictingVersionsOfFile(const std::string& name);
    void resolveConflictForFile(const std::string& name, const NSFileVersionPtr& selectedVersion);
    void renameOriginalDocument(const std::string& name, const std::string& newName, ErrorCompletion completion);
    void duplicateOriginalDocument(const std::string& name, const std::string& newName, ErrorCompletion completion);

    // Old entries that only log that they are deprecated.
    static void uploadLocalOfflineDocumentsWithDelegate(const std::weak_ptr<CloudDocumentStoreDelegate>& delegate);
    static void updateFilesWithDelegate(const std::weak_ptr<CloudDocumentStoreDelegate>& delegate);

private:
    struct Private {};

public:
    explicit CloudDocumentStore(Private);

private:
    void setUp();
    void tearDown();

    const std::shared_ptr<CloudStoreLog> log_ = std::make_shared<CloudStoreLog>();
    bool verboseAvailabilityLogging_ = false;
    std::weak_ptr<CloudDocumentStoreDelegate> delegate_;
    // The parts, made with the store; each shares what it needs of the ones before it.
    const std::shared_ptr<CloudDocumentsFolder> folder_;
    const std::shared_ptr<CloudFileList> fileList_;
    const std::shared_ptr<CloudDocumentAccess> documents_;
    const std::shared_ptr<CloudDocumentSync> sync_;
};
