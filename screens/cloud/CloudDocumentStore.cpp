/*
 * Gives screens a single object for cloud documents and forwards most calls to four parts, keeping
 * for itself the delegate, the availability check and the life cycle. sharedCloud makes the store
 * on first use through init, whose setUp looks up the container, checks availability, watches for
 * account changes and starts the file list. tearDown ends the watching, the document monitors and
 * the list, both on a reset and on destruction. The parts share one log, and the names in conflict
 * travel from the file list through the store to the sync part with each call that needs them.
 */
#include "screens/cloud/CloudDocumentStore.h"

#include <utility>

#include "foundation/QuorAppDelegate.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Class.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/StringFormat.h"
#include "platform/services/NSFileManager+Ubiquity.h"
#include "platform/services/UbiquityContainer.h"
#include "screens/cloud/CloudDocumentsFolder.h"
#include "screens/cloud/CloudFileList.h"
#include "screens/cloud/CloudPreviewSource.h"
#include "toolkit/CloudDocumentSource.h"

namespace {

// The shared store, made on first use; a test's reset forgets it. Main queue, like every caller.
CloudDocumentStorePtr& sharedStore() {
    // Returned by reference so that sharedCloud can fill the slot and the reset can empty it.
    static CloudDocumentStorePtr shared;
    return shared;
}

}  // namespace

// Members are initialised in the order the class declares them, so log_, folder_ and fileList_
// must stay declared ahead of the parts built from them. The constructor is public for
// make_shared, while the private tag type keeps creation inside the class. Observing has to wait
// for setUp, because shared_from_this has no owner to find yet.
CloudDocumentStore::CloudDocumentStore(Private)
    : folder_(std::make_shared<CloudDocumentsFolder>(log_)),
      fileList_(std::make_shared<CloudFileList>(log_)),
      documents_(std::make_shared<CloudDocumentAccess>(folder_, fileList_, log_)),
      sync_(std::make_shared<CloudDocumentSync>(folder_, documents_, log_)) {}

// For a store that was reset this is a second tearDown, so each step there must bear being
// repeated.
CloudDocumentStore::~CloudDocumentStore() { tearDown(); }

// The slot is filled only after init has returned. Code that runs during setUp must therefore not
// call sharedCloud: it would find the slot still empty and start another store.
CloudDocumentStorePtr CloudDocumentStore::sharedCloud() {
    CloudDocumentStorePtr& shared = sharedStore();
    if (!shared) shared = init();
    return shared;
}

CloudDocumentStorePtr CloudDocumentStore::init() {
    auto store = std::make_shared<CloudDocumentStore>(Private{});
    // Comes after make_shared because setUp calls shared_from_this, which needs an owning pointer.
    store->setUp();
    return store;
}

void CloudDocumentStore::resetSharedCloudForTesting() {
    // The slot is emptied first, so a sharedCloud call made during the teardown gets a new store,
    // and the local pointer keeps the old one alive until it has stopped. Anyone else still
    // holding the old store keeps a stopped one.
    CloudDocumentStorePtr old = std::exchange(sharedStore(), nullptr);
    if (old) old->tearDown();
}

void CloudDocumentStore::registerAtStartUp() {
    // Registers the function and not a store, so start-up does no container or account work; the
    // first lookup that runs the factory does.
    registerClass(Class<Object>::of<CloudDocumentStore>("CloudDocumentStore", &CloudDocumentStore::sharedCloud));
    CloudDocumentSource::registerSource(std::make_shared<CloudPreviewSource>());
}

// The container lookup comes before the availability check, which reads the folder's container
// URL. No delegate can be set yet, so this first check reaches only the log; a screen that wants
// the state must set its delegate and check again.
void CloudDocumentStore::setUp() {
    logLine("[iCloud] Initialized");
    checkCloudUbiquityContainer();
    checkCloudAvailability();
    auto self = std::static_pointer_cast<CloudDocumentStore>(shared_from_this());
    // A strong pointer in the handler could keep the store alive for as long as it is registered,
    // and the destructor that removes the observer would not run.
    std::weak_ptr<CloudDocumentStore> weak = self;
    NSNotificationCenter::defaultCenter().addObserver<CloudDocumentStore>(
        self, NSUbiquityIdentityDidChangeNotification, nullptr, [weak](CloudDocumentStore& store, const NSNotification&) {
            // Posted on whichever thread switched the account; on the main one the delegate hears at once.
            if (DispatchQueue::isMainThread()) return void(store.checkCloudAvailability());
            // The check reads delegate_ and calls the delegate, both of which belong to the main
            // queue. The weak pointer lets the store go while the block is waiting.
            DispatchQueue::main()->asyncFor(weak, [](CloudDocumentStore& alive) { alive.checkCloudAvailability(); });
        });
    enumerateCloudDocuments();
}

// Stops the parts explicitly instead of leaving it to their destructors, since they are shared and
// may outlive the store.
void CloudDocumentStore::tearDown() {
    // Uses the address of the CloudDocumentStore itself, the type that was registered. The class
    // has two bases, and a pointer to one of them could hold a different address and match no
    // observer.
    NSNotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    documents_->stopMonitoringAll();
    fileList_->stop();
}

// ----- Availability -----

bool CloudDocumentStore::checkCloudAvailability() {
    // Asked afresh at each check and not kept, so the answer follows the account as it is now.
    const std::optional<std::string> token = ubiquityIdentityToken(NSFileManager::defaultManager());
    if (!token) {
        if (verboseAvailabilityLogging_) {
            logLine(stringWithFormat("iCloud is not available. iCloud may be unavailable for a number of reasons:\n"
                                     "\u2022 The device has not yet been configured with an iCloud account, "
                                     "or the Documents & Data option is disabled\n"
                                     "\u2022 Your app, %@, does not have properly configured entitlements",
                                     NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleName")) +
                "\nGo to " + QuorAppDelegate::getUrl("Products/Stelvane/QuickStart.aspx") +
                " for more information on setting up iCloud");
        } else {
            logLine("iCloud unavailable");
        }
    } else if (verboseAvailabilityLogging_) {
        // The container URL can be absent even when a token is there, and is then logged as a nil
        // value.
        logLine(stringWithFormat("iCloud is available. Ubiquity URL: %@\nUbiquity Token: %@",
                                 folder_->containerURL() ? Value(folder_->containerURL()->absoluteString()) : Value(), *token));
    }
    // The delegate is told at every check, whether or not the state changed, and before this
    // method returns. It must not call checkCloudAvailability from that callback, or the two would
    // call each other without end.
    if (auto delegate = delegate_.lock())
        delegate->cloudAvailabilityDidChangeToState(token.has_value(), token, folder_->containerURL());
    return token.has_value();
}

// Leaves the delegate alone, so it suits a screen that merely wants to know.
bool CloudDocumentStore::quickCloudCheck() const { return CloudDocumentsFolder::isAccountSignedIn(); }

// ----- Delegate and a screen's save -----

void CloudDocumentStore::setDelegate(std::weak_ptr<CloudDocumentStoreDelegate> delegate) {
    // Three holders keep their own weak pointer, so a change has to go through here to reach them
    // all. The move must stay last, as it empties the parameter. The store sends no availability
    // report to the new delegate.
    delegate_ = delegate;
    fileList_->setDelegate(delegate);
    sync_->setDelegate(std::move(delegate));
}

// Hears only of an error.
void CloudDocumentStore::saveAndCloseDocumentWithName(const std::string& name, const Bytes& content, Completion completion) {
    // The three-parameter lambda fits only DocumentCompletion, which selects the other overload;
    // one taking just the error would call this method again without end.
    saveAndCloseDocumentWithName(name, content, [completion](CloudDocumentPtr, const Bytes&, const std::optional<NSError>& error) {
        // Calling an empty std::function throws, so a screen may pass none.
        if (completion) completion(error);
    });
}

// ----- Container -----

bool CloudDocumentStore::checkCloudUbiquityContainer() { return ubiquitousContainerURL().has_value(); }

std::optional<NSURL> CloudDocumentStore::ubiquitousContainerURL() { return folder_->lookUpContainer(); }

std::optional<NSURL> CloudDocumentStore::ubiquitousDocumentsDirectoryURL() { return folder_->documentsDirectoryURL(); }

// ----- File list -----

void CloudDocumentStore::enumerateCloudDocuments() { fileList_->start(); }

// Shaped to serve as a notification handler; the notification's content is not used.
void CloudDocumentStore::startUpdate(const NSNotification&) { updateFiles(); }

void CloudDocumentStore::updateFiles() { fileList_->update(nullptr); }

// Hands out a reference, so copy the pointer before doing anything that may replace the query.
const NSMetadataQueryPtr& CloudDocumentStore::query() const { return fileList_->query(); }

void CloudDocumentStore::setQuery(NSMetadataQueryPtr query) { fileList_->setQuery(std::move(query)); }

const std::vector<std::string>& CloudDocumentStore::previousQueryResults() const { return fileList_->previousQueryResults(); }

// These names are also what the uploads and the evict below treat as being in conflict, so setting
// them changes more than the list.
void CloudDocumentStore::setPreviousQueryResults(std::vector<std::string> results) {
    fileList_->setPreviousQueryResults(std::move(results));
}

const std::vector<std::string>& CloudDocumentStore::fileList() const { return fileList_->fileList(); }

void CloudDocumentStore::setFileList(std::vector<std::string> fileList) { fileList_->setFileList(std::move(fileList)); }

const std::string& CloudDocumentStore::fileExtension() const { return fileList_->fileExtension(); }

// ----- Documents -----

void CloudDocumentStore::saveAndCloseDocumentWithName(const std::string& name, const Bytes& content,
                                                      DocumentCompletion completion) {
    // The screen's save above ends up here too, so both overloads write in the same way.
    documents_->saveAndCloseDocumentWithName(name, content, std::move(completion));
}

void CloudDocumentStore::saveChangesToDocumentWithName(const std::string& name, const Bytes& content,
                                                       DocumentCompletion completion) {
    documents_->saveChangesToDocumentWithName(name, content, std::move(completion));
}

void CloudDocumentStore::retrieveCloudDocumentWithName(const std::string& name, DocumentCompletion completion) {
    documents_->retrieveCloudDocumentWithName(name, std::move(completion));
}

CloudDocumentPtr CloudDocumentStore::retrieveCloudDocumentObjectWithName(const std::string& name) {
    return documents_->retrieveCloudDocumentObjectWithName(name);
}

void CloudDocumentStore::documentStateForFile(const std::string& name, const StateCompletion& completion) {
    documents_->documentStateForFile(name, completion);
}

bool CloudDocumentStore::monitorDocumentStateForFile(const std::string& name, const void* target,
                                                     std::function<void(const NSNotification&)> selector) {
    // The target serves as an identity: stopping needs the same pointer and the same name.
    // tearDown ends whatever is still monitored.
    return documents_->monitorDocumentStateForFile(name, target, std::move(selector));
}

bool CloudDocumentStore::stopMonitoringDocumentStateChangesForFile(const std::string& name, const void* target) {
    return documents_->stopMonitoringDocumentStateChangesForFile(name, target);
}

bool CloudDocumentStore::doesFileExistInCloud(const std::string& name) { return documents_->doesFileExistInCloud(name); }

std::optional<std::uint64_t> CloudDocumentStore::fileSize(const std::string& name) { return documents_->fileSize(name); }

std::optional<Date> CloudDocumentStore::fileModifiedDate(const std::string& name) { return documents_->fileModifiedDate(name); }

std::optional<Date> CloudDocumentStore::fileCreatedDate(const std::string& name) { return documents_->fileCreatedDate(name); }

std::optional<std::vector<NSURL>> CloudDocumentStore::getListOfCloudFiles() { return documents_->getListOfCloudFiles(); }

void CloudDocumentStore::deleteDocumentWithName(const std::string& name, ErrorCompletion completion) {
    documents_->deleteDocumentWithName(name, std::move(completion));
}

void CloudDocumentStore::shareDocumentWithName(const std::string& name, ShareCompletion completion) {
    documents_->shareDocumentWithName(name, std::move(completion));
}

void CloudDocumentStore::retrieveDocuemnt(const std::string& name, std::function<void(CloudDocumentPtr)> handler) {
    documents_->retrieveDocuemnt(name, std::move(handler));
}

void CloudDocumentStore::deleteDocument(const std::string& name, ErrorCompletion handler) {
    documents_->deleteDocument(name, std::move(handler));
}

// ----- Local and cloud: the names in conflict are the file list's previous query results -----

void CloudDocumentStore::uploadLocalOfflineDocumentsWithRepeatingHandler(FileHandler repeatingHandler,
                                                                         std::function<void()> completion) {
    // The sync part is not given the file list when it is built, so the conflict names must be
    // handed over at each call, here and in the next two methods.
    sync_->uploadLocalOfflineDocumentsWithRepeatingHandler(previousQueryResults(), std::move(repeatingHandler), std::move(completion));
}

void CloudDocumentStore::uploadLocalDocumentToCloudWithName(const std::string& name, ErrorCompletion completion) {
    sync_->uploadLocalDocumentToCloudWithName(name, previousQueryResults(), std::move(completion));
}

void CloudDocumentStore::evictCloudDocumentWithName(const std::string& name, ErrorCompletion completion) {
    sync_->evictCloudDocumentWithName(name, previousQueryResults(), std::move(completion));
}

// Goes together with resolveConflictForFile: the caller chooses among the versions found here and
// passes its choice on.
std::optional<std::vector<NSFileVersionPtr>> CloudDocumentStore::findUnresolvedConflictingVersionsOfFile(const std::string& name) {
    return sync_->findUnresolvedConflictingVersionsOfFile(name);
}

void CloudDocumentStore::resolveConflictForFile(const std::string& name, const NSFileVersionPtr& selectedVersion) {
    sync_->resolveConflictForFile(name, selectedVersion);
}

void CloudDocumentStore::renameOriginalDocument(const std::string& name, const std::string& newName, ErrorCompletion completion) {
    sync_->renameOriginalDocument(name, newName, std::move(completion));
}

void CloudDocumentStore::duplicateOriginalDocument(const std::string& name, const std::string& newName,
                                                   ErrorCompletion completion) {
    sync_->duplicateOriginalDocument(name, newName, std::move(completion));
}

// ----- Deprecated entries -----

void CloudDocumentStore::uploadLocalOfflineDocumentsWithDelegate(const std::weak_ptr<CloudDocumentStoreDelegate>&) {
    // Ignores the delegate and uploads nothing; the warning is written six times in a row,
    // whatever the verbose settings, and needs no store.
    for (int i = 0; i < 6; ++i)
        logLine("[iCloud] WARNING: uploadLocalOfflineDocumentsWithDelegate: is deprecated and will become "
                "unavailable in a future version. Use [- uploadLocalOfflineDocuments] instead.");
}

void CloudDocumentStore::updateFilesWithDelegate(const std::weak_ptr<CloudDocumentStoreDelegate>&) {
    // Likewise starts no update; callers need updateFiles on a store for that.
    for (int i = 0; i < 6; ++i)
        logLine("[iCloud] WARNING: updateFilesWithDelegate: is deprecated and will become unavailable in a "
                "future version. Use [- updateFiles] instead.");
}
