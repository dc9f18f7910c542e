#include "screens/cloud/CloudDocumentStore.h"

#include <cstdio>
#include <mutex>

#include "foundation/QuorAppDelegate.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Class.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/StringFormat.h"
#include "platform/services/NSFileManager+Ubiquity.h"
#include "platform/services/UbiquityContainer.h"
#include "screens/cloud/CloudDocumentError.h"
#include "screens/cloud/CloudPreviewSource.h"
#include "toolkit/CloudDocumentSource.h"

namespace {

// The shared store and the guard that makes it once; a test's reset puts a fresh pair in.
struct SharedStore {
    std::once_flag once;
    CloudDocumentStorePtr store;
};

std::atomic<std::shared_ptr<SharedStore>>& sharedStore() {
    static std::atomic<std::shared_ptr<SharedStore>> shared{std::make_shared<SharedStore>()};
    return shared;
}

std::string resultsDescription(const std::vector<NSMetadataItemPtr>& results) {
    std::string text = "(";
    for (std::size_t i = 0; i < results.size(); ++i) text += (i ? ",\n    " : "\n    ") + results[i]->description();
    return text + (results.empty() ? ")" : "\n)");
}

}  // namespace

CloudDocumentStore::CloudDocumentStore(Private) {}

CloudDocumentStore::~CloudDocumentStore() { tearDown(); }

CloudDocumentStorePtr CloudDocumentStore::sharedCloud() {
    std::shared_ptr<SharedStore> shared = sharedStore().load();
    std::call_once(shared->once, [&] { shared->store = init(); });
    return shared->store;
}

CloudDocumentStorePtr CloudDocumentStore::init() {
    auto store = std::make_shared<CloudDocumentStore>(Private{});
    store->setUp();
    return store;
}

void CloudDocumentStore::resetSharedCloudForTesting() {
    std::shared_ptr<SharedStore> old = sharedStore().exchange(std::make_shared<SharedStore>());
    if (old->store) old->store->tearDown();
}

void CloudDocumentStore::registerAtStartUp() {
    registerClass(Class<Object>::of<CloudDocumentStore>("CloudDocumentStore", &CloudDocumentStore::sharedCloud));
    CloudDocumentSource::registerSource(std::make_shared<CloudPreviewSource>());
}

void CloudDocumentStore::setUp() {
    query_ = std::make_shared<NSMetadataQuery>();
    logLine("[iCloud] Initialized");
    checkCloudUbiquityContainer();
    checkCloudAvailability();
    NSNotificationCenter::defaultCenter().addObserver<CloudDocumentStore>(
        strongSelf(), NSUbiquityIdentityDidChangeNotification, nullptr,
        [](CloudDocumentStore& store, const NSNotification&) {
            // The delegate hears on the main queue, whichever thread turned the account on or off.
            if (DispatchQueue::isMainThread()) return void(store.checkCloudAvailability());
            DispatchQueue::main()->async([weak = store.weakSelf()] {
                if (auto self = weak.lock()) self->checkCloudAvailability();
            });
        });
    enumerateCloudDocuments();
}

void CloudDocumentStore::tearDown() {
    NSNotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    for (const auto& [key, token] : monitors_) NSNotificationCenter::defaultCenter().removeObserver(token);
    monitors_.clear();
    if (query_) query_->stopQuery();
}

void CloudDocumentStore::verbose(const std::string& message) const {
    if (verboseLogging_) logLine(message);
}

// ----- Availability -----

bool CloudDocumentStore::checkCloudAvailability() {
    const std::optional<std::string> token = ubiquityIdentityToken(NSFileManager::defaultManager());
    if (!token) {
        if (verboseAvailabilityLogging_) {
            logLine(stringWithFormat("iCloud is not available. iCloud may be unavailable for a number of reasons:\n"
                                 "\u2022 The device has not yet been configured with an iCloud account, or the Documents & Data "
                                 "option is disabled\n"
                                 "\u2022 Your app, %@, does not have properly configured entitlements",
                                 NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleName")) +
                "\nGo to " + QuorAppDelegate::getUrl("Products/Stelvane/QuickStart.aspx") +
                " for more information on setting up iCloud");
        } else {
            logLine("iCloud unavailable");
        }
    } else if (verboseAvailabilityLogging_) {
        logLine(stringWithFormat("iCloud is available. Ubiquity URL: %@\nUbiquity Token: %@",
                             ubiquityContainer_ ? Value(ubiquityContainer_->absoluteString()) : Value(), *token));
    }
    if (auto delegate = delegate_.lock())
        delegate->cloudAvailabilityDidChangeToState(token.has_value(), token, ubiquityContainer_);
    return token.has_value();
}

bool CloudDocumentStore::quickCloudCheck() const {
    return ubiquityIdentityToken(NSFileManager::defaultManager()).has_value();
}

// ----- Container -----

bool CloudDocumentStore::checkCloudUbiquityContainer() { return ubiquitousContainerURL().has_value(); }

std::optional<NSURL> CloudDocumentStore::ubiquitousContainerURL() {
    std::weak_ptr<CloudDocumentStore> weak = weakSelf();
    DispatchQueue::global()->async([weak] {
        const std::optional<NSURL> url = URLForUbiquityContainerIdentifier(NSFileManager::defaultManager(), std::nullopt);
        DispatchQueue::main()->async([weak, url] {
            if (auto self = weak.lock()) self->ubiquityContainer_ = url;
        });
    });
    return ubiquityContainer_;
}

std::optional<NSURL> CloudDocumentStore::ubiquitousDocumentsDirectoryURL() {
    const std::optional<NSURL> container = ubiquitousContainerURL();
    const std::optional<std::string> root = container ? container->filePath() : std::nullopt;
    if (!root) return std::nullopt;
    std::string folder = *root;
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

std::optional<std::string> CloudDocumentStore::documentsFolder() {
    // A store made for an operation has not heard from its lookup yet: the operation asks
    // itself rather than failing the first save of a session.
    if (!ubiquityContainer_ && quickCloudCheck())
        ubiquityContainer_ = URLForUbiquityContainerIdentifier(NSFileManager::defaultManager(), std::nullopt);
    const std::optional<NSURL> folder = ubiquitousDocumentsDirectoryURL();
    std::optional<std::string> path = folder ? folder->filePath() : std::nullopt;
    if (path && (path->empty() || path->back() != '/')) *path += '/';
    return path;
}

std::optional<std::string> CloudDocumentStore::documentPath(const std::string& name) {
    const std::optional<std::string> folder = documentsFolder();
    return folder ? std::optional(*folder + name) : std::nullopt;
}

bool CloudDocumentStore::fileExists(const std::optional<std::string>& path) {
    return path && NSFileManager::defaultManager().fileExistsAtPath(*path);
}

std::optional<NSError> CloudDocumentStore::refusal(std::initializer_list<std::string_view> names) const {
    if (!quickCloudCheck()) return CloudDocumentError::notAvailable();
    for (std::string_view name : names) {
        if (name.empty()) {
            verbose("[iCloud] Specified document name must not be empty");
            return CloudDocumentError::emptyName();
        }
        if (name == "." || name == ".." || name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
            logLine("[iCloud] The document name must be a plain file name");
            return CloudDocumentError::invalidName(std::string(name));
        }
    }
    return std::nullopt;
}

// ----- File list -----

void CloudDocumentStore::enumerateCloudDocuments() {
    logLine("[iCloud] Creating metadata query and notifications");
    const auto delegate = delegate_.lock();
    if (std::optional<std::string> extension = delegate ? delegate->cloudQueryLimitedToFileExtension() : std::nullopt) {
        fileExtension_ = extension->empty() ? "*" : *extension;
        logLine(stringWithFormat("[iCloud] Document query filter has been set to %@", fileExtension_));
    } else {
        fileExtension_ = "*";
    }
    query_->setSearchScopes({NSMetadataQueryUbiquitousDocumentsScope});
    query_->setNameLikePattern("*." + fileExtension_);

    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    for (const char* name : {NSMetadataQueryDidFinishGatheringNotification, NSMetadataQueryDidUpdateNotification}) {
        center.removeObserver(this, name, query_.get());
        center.addObserver<CloudDocumentStore>(strongSelf(), name, query_.get(),
                                               [](CloudDocumentStore& store, const NSNotification& n) { store.startUpdate(n); });
    }
    logLine(query_->startQuery() ? "[iCloud] Query initialized successfully" : "[iCloud] Failed to start query.");
}

void CloudDocumentStore::startUpdate(const NSNotification&) { updateFiles(); }

void CloudDocumentStore::updateFiles() { updateFilesThen(nullptr); }

void CloudDocumentStore::updateFilesThen(std::function<void()> after) {
    verbose("[iCloud] Beginning file update with NSMetadataQuery");
    if (!quickCloudCheck()) {
        if (after) DispatchQueue::main()->async(std::move(after));
        return;
    }
    std::weak_ptr<CloudDocumentStore> weak = weakSelf();
    DispatchQueue::global()->async([weak, query = query_, after = std::move(after), verbose = bool(verboseLogging_)] {
        query->disableUpdates();
        const std::vector<NSMetadataItemPtr> results = query->results();
        // Every item of a large folder is too much for every update: only when asked.
        if (verbose) logLine("Query Results: " + resultsDescription(results));
        // Row i and item i name one file: the visible names first, in the items' order, then the
        // hidden ones, which have no item.
        std::vector<NSMetadataItemPtr> files;
        std::vector<std::string> names;
        files.reserve(results.size());
        names.reserve(results.size());
        for (const NSMetadataItemPtr& item : results)
            if (!item->isHidden()) {
                files.push_back(item);
                names.push_back(item->fileSystemName());
            }
        for (const NSMetadataItemPtr& item : results)
            if (item->isHidden()) names.push_back(item->fileSystemName());
        if (verbose) logLine("[iCloud] Finished file update with NSMetadataQuery");
        DispatchQueue::main()->async([weak, files = std::move(files), names = std::move(names), after] {
            if (auto self = weak.lock())
                if (auto delegate = self->delegate_.lock()) delegate->cloudFilesDidChange(files, names);
            if (after) after();
        });
        query->enableUpdates();
    });
}

// ----- Deprecated entries -----

void CloudDocumentStore::uploadLocalOfflineDocumentsWithDelegate(const std::weak_ptr<CloudDocumentStoreDelegate>&) {
    for (int i = 0; i < 6; ++i)
        logLine("[iCloud] WARNING: uploadLocalOfflineDocumentsWithDelegate: is deprecated and will become "
                "unavailable in a future version. Use [- uploadLocalOfflineDocuments] instead.");
}

void CloudDocumentStore::updateFilesWithDelegate(const std::weak_ptr<CloudDocumentStoreDelegate>&) {
    for (int i = 0; i < 6; ++i)
        logLine("[iCloud] WARNING: updateFilesWithDelegate: is deprecated and will become unavailable in a "
                "future version. Use [- updateFiles] instead.");
}
