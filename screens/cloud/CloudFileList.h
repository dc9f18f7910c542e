#pragma once

// The cloud document store's live file list: a metadata query over the container's Documents
// folder whose every gathering and update sends the store's delegate the whole list.
//
// Main queue; the list is read from the query on the default global queue and posted back.
// Reads of two updates can reach the main queue in the other order (the queue is concurrent,
// and the query's gathering does not wait for a reader): a list older than one already sent is
// never sent again, the newer one is sent in its place, so the delegate's last list is the newest.
// A list read from a query since replaced is older than any read from its replacement.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/services/NSMetadataQuery.h"
#include "screens/cloud/CloudDocumentStoreDelegate.h"
#include "screens/cloud/CloudStoreLog.h"

class CloudFileList : public std::enable_shared_from_this<CloudFileList> {
public:
    explicit CloudFileList(std::shared_ptr<const CloudStoreLog> log);
    ~CloudFileList();

    void setDelegate(std::weak_ptr<CloudDocumentStoreDelegate> delegate) { delegate_ = std::move(delegate); }
    // Sets the query up (the delegate may limit it to one extension) and starts it.
    void start();
    void stop();
    // Sends the delegate the current list, then runs `after` (may be empty) on the main queue
    // once it has; no list while signed out.
    void update(std::function<void()> after);

    // None when set so: every list is then empty.
    const NSMetadataQueryPtr& query() const { return query_; }
    // The query the list is read from from now on. The one it replaces is stopped and no longer
    // heard; the new one is set up, heard and started by start, as the first one was.
    void setQuery(NSMetadataQueryPtr query);
    const std::string& fileExtension() const { return fileExtension_; }
    const std::vector<std::string>& previousQueryResults() const { return previousQueryResults_; }
    void setPreviousQueryResults(std::vector<std::string> results) { previousQueryResults_ = std::move(results); }
    const std::vector<std::string>& fileList() const { return fileList_; }
    void setFileList(std::vector<std::string> fileList) { fileList_ = std::move(fileList); }

    // Runs on the reading queue once an update has read its list, before it is posted back: a
    // test holds a read there to make a newer list arrive first.
    void setListReadForTesting(std::function<void()> hook) { listReadForTesting_ = std::move(hook); }

private:
    std::shared_ptr<const CloudStoreLog> log_;
    std::weak_ptr<CloudDocumentStoreDelegate> delegate_;
    NSMetadataQueryPtr query_ = std::make_shared<NSMetadataQuery>();
    std::uint64_t queryNumber_ = 0;  // counts the queries set, so lists of a replaced one lose
    std::string fileExtension_ = "*";
    std::vector<std::string> previousQueryResults_;
    std::vector<std::string> fileList_;
    std::function<void()> listReadForTesting_;

    // The newest list sent to the delegate.
    struct SentList {
        std::uint64_t queryNumber = 0;
        std::uint64_t generation = 0;
        std::vector<NSMetadataItemPtr> files;
        std::vector<std::string> names;
    };
    SentList sent_;
};
