#pragma once

// A live search of the cloud container's documents: the files directly in the container's
// Documents folder (UbiquityContainer::documentsPath, not its subfolders; regular files only,
// links and folders left out) whose name is like the query's pattern, in name order (bytes).
// While the account is signed out the results are empty.
//
// startQuery gathers in the background and then posts NSMetadataQueryDidFinishGatheringNotification;
// from then on every change of the folder (seen through inotify) that adds, removes or rewrites a
// matching file posts NSMetadataQueryDidUpdateNotification, once per batch of changes. A writer in
// the container that calls containerDidChange gets the change into the results before the call
// returns, so what it wrote is in the next results read. Notifications are posted on the main
// queue, with the query as their object. While updates are disabled the results stay as they
// are; changes seen meanwhile are applied when updates are enabled again.
//
// The results are safe to read from any queue; the query is started and stopped from one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSource.h"
#include "platform/services/NSMetadataItem.h"

inline constexpr const char* NSMetadataQueryUbiquitousDocumentsScope = "NSMetadataQueryUbiquitousDocumentsScope";
inline constexpr const char* NSMetadataQueryDidFinishGatheringNotification = "NSMetadataQueryDidFinishGatheringNotification";
inline constexpr const char* NSMetadataQueryDidUpdateNotification = "NSMetadataQueryDidUpdateNotification";

class NSMetadataQuery;
using NSMetadataQueryPtr = std::shared_ptr<NSMetadataQuery>;

class NSMetadataQuery : public std::enable_shared_from_this<NSMetadataQuery> {
public:
    NSMetadataQuery();
    ~NSMetadataQuery();
    NSMetadataQuery(const NSMetadataQuery&) = delete;
    NSMetadataQuery& operator=(const NSMetadataQuery&) = delete;

    void setSearchScopes(std::vector<std::string> scopes);
    const std::vector<std::string>& searchScopes() const { return scopes_; }
    // The predicate "<file-system name> like <pattern>": * stands for any run of characters,
    // ? for one; case counts.
    void setNameLikePattern(std::string pattern);
    const std::string& nameLikePattern() const { return pattern_; }

    // False when already started, when the scopes do not name the ubiquitous documents scope,
    // or when the folder cannot be watched.
    bool startQuery();
    void stopQuery();
    bool isStarted() const;
    bool isGathering() const;

    // Nest; every disable needs its enable.
    void disableUpdates();
    void enableUpdates();

    std::vector<NSMetadataItemPtr> results() const;
    std::size_t resultCount() const;

    // The results with the number of the scan that made them. Numbers only grow, across a stop
    // and a new start too, so of two snapshots read on different queues the one with the larger
    // number is the newer, whichever arrives last.
    struct Snapshot {
        std::vector<NSMetadataItemPtr> items;
        std::uint64_t generation = 0;
    };
    Snapshot snapshot() const;

    // Brings the results of every running query up to date with the container folder now.
    static void containerDidChange();

    // Whether the name is like the pattern (* any run, ? one character).
    static bool nameIsLike(std::string_view name, std::string_view pattern);

private:
    using ItemList = std::vector<NSMetadataItemPtr>;

    void gather();
    void readEvents();
    void accountChanged();
    void watchFoldersLocked();
    // Reads every event waiting on the inotify descriptor; true when one concerns the results.
    bool drainLocked(bool* contentChanged);
    void applyChangeLocked(bool contentChanged);
    // Scans the folder into new results, keeping the items of names still present; true when
    // the list of names differs from before.
    bool rescanLocked();
    void post(const char* name);

    std::vector<std::string> scopes_;
    std::string pattern_;
    DispatchQueuePtr queue_;

    // Guards everything below: the results are read from any queue and writers in the
    // container drain the events from theirs.
    mutable std::mutex mutex_;
    bool started_ = false;
    bool gathering_ = false;
    int disableCount_ = 0;
    bool pendingChange_ = false;
    bool pendingContentChange_ = false;
    int inotify_ = -1;
    int rootWatch_ = -1;
    int documentsWatch_ = -1;
    std::string rootPath_;
    std::shared_ptr<const std::string> documentsPath_;
    std::shared_ptr<const ItemList> results_;
    std::uint64_t generation_ = 0;  // bumped with every new results_
    DispatchSourcePtr source_;
};
