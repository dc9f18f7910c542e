/*
 * Keeps a delegate supplied with the files a metadata query finds. start configures the query and
 * observes its notifications, each of which runs update; update reads a snapshot on the global
 * queue and posts the list to the main queue, where sent_ decides which list goes out. The
 * delegate has to be set before start, the only place its extension limit is read, and the object
 * has to be owned by a shared_ptr.
 */
#include "screens/cloud/CloudFileList.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/StringFormat.h"
#include "screens/cloud/CloudDocumentsFolder.h"

namespace {

// No results give "()"; otherwise each description gets an indented line of its own, with commas
// between them.
std::string resultsDescription(const std::vector<NSMetadataItemPtr>& results) {
    std::string text = "(";
    for (std::size_t i = 0; i < results.size(); ++i) text += (i ? ",\n    " : "\n    ") + results[i]->description();
    return text + (results.empty() ? ")" : "\n)");
}

}  // namespace

CloudFileList::CloudFileList(std::shared_ptr<const CloudStoreLog> log) : log_(std::move(log)) {}

CloudFileList::~CloudFileList() { stop(); }

void CloudFileList::start() {
    logLine("[iCloud] Creating metadata query and notifications");
    const auto delegate = delegate_.lock();
    if (std::optional<std::string> extension = delegate ? delegate->cloudQueryLimitedToFileExtension() : std::nullopt) {
        // An empty extension means the same as no limit: the pattern below becomes *.*, while txt
        // gives *.txt.
        fileExtension_ = extension->empty() ? "*" : *extension;
        logLine(stringWithFormat("[iCloud] Document query filter has been set to %@", fileExtension_));
    } else {
        fileExtension_ = "*";
    }
    if (!query_) {
        logLine("[iCloud] Failed to start query.");
        return;
    }
    query_->setSearchScopes({NSMetadataQueryUbiquitousDocumentsScope});
    query_->setNameLikePattern("*." + fileExtension_);

    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    for (const char* name : {NSMetadataQueryDidFinishGatheringNotification, NSMetadataQueryDidUpdateNotification}) {
        // Removing first keeps a second start from registering twice and sending every list
        // double.
        center.removeObserver(this, name, query_.get());
        center.addObserver<CloudFileList>(shared_from_this(), name, query_.get(),
                                          [](CloudFileList& list, const NSNotification&) { list.update(nullptr); });
    }
    logLine(query_->startQuery() ? "[iCloud] Query initialized successfully" : "[iCloud] Failed to start query.");
}

void CloudFileList::stop() {
    // Passed as a raw pointer because the destructor also comes here, when shared_from_this no
    // longer works. A read already under way is not cancelled and may still post its list.
    NSNotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    if (query_) query_->stopQuery();
}

void CloudFileList::setQuery(NSMetadataQueryPtr query) {
    if (query == query_) return;
    // Runs before the assignment, while query_ is still the one to stop.
    stop();
    query_ = std::move(query);
    ++queryNumber_;
}

void CloudFileList::update(std::function<void()> after) {
    log_->detail("[iCloud] Beginning file update with NSMetadataQuery");
    if (!CloudDocumentsFolder::isAccountSignedIn()) {
        // Posted rather than called here, so the callback does not run inside update.
        if (after) DispatchQueue::main()->async(std::move(after));
        return;
    }
    std::weak_ptr<CloudFileList> weak = weak_from_this();
    // The query and its number are captured together on the main queue, so a later setQuery cannot
    // pair this list with the wrong number.
    DispatchQueue::global()->async([weak, query = query_, number = queryNumber_, after = std::move(after), log = *log_,
                                    read = listReadForTesting_] {
        if (query) query->disableUpdates();
        NSMetadataQuery::Snapshot snapshot = query ? query->snapshot() : NSMetadataQuery::Snapshot{};
        const std::vector<NSMetadataItemPtr>& results = snapshot.items;
        // Every item of a large folder is too much for every update: only when asked.
        if (log.verbose) logLine("Query Results: " + resultsDescription(results));
        // Row i and item i name one file: the visible names first, in the items' order, then the
        // hidden ones, which have no item.
        SentList list;
        list.queryNumber = number;
        list.generation = snapshot.generation;
        list.files.reserve(results.size());
        list.names.reserve(results.size());
        // For items A (hidden), B and C, files becomes B, C and names becomes B, C, A; a single
        // pass would put A in row 0 and shift the names against their items.
        for (const NSMetadataItemPtr& item : results)
            if (!item->isHidden()) {
                list.files.push_back(item);
                list.names.push_back(item->fileSystemName());
            }
        for (const NSMetadataItemPtr& item : results)
            if (item->isHidden()) list.names.push_back(item->fileSystemName());
        log.detail("[iCloud] Finished file update with NSMetadataQuery");
        if (read) read();
        const auto done = [after] {
            if (after) after();
        };
        DispatchQueue::main()->asyncFor(
            weak,
            [list = std::move(list), done](CloudFileList& self) mutable {
                const auto age = [](const SentList& sent) { return std::pair(sent.queryNumber, sent.generation); };
                // Pairs compare by query number first, so (1, 2) beats (0, 9). If (0, 4) arrives
                // after (0, 5), sent_ stays and is sent again, so the delegate still hears from
                // this update before done runs; an equal pair replaces the stored list.
                if (age(list) >= age(self.sent_)) self.sent_ = std::move(list);
                if (auto delegate = self.delegate_.lock()) delegate->cloudFilesDidChange(self.sent_.files, self.sent_.names);
                done();
            },
            done);
        if (query) query->enableUpdates();
    });
}
