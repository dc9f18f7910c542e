/*
 * Keeps a sorted list of matching files by watching two folders with inotify and rescanning when
 * an event matters. startQuery opens the descriptor and queues gather, which sets the watches and
 * makes the first scan. Later events reach readEvents from the dispatch source or from
 * containerDidChange, and pass through drainLocked and applyChangeLocked to rescanLocked and post.
 * Methods ending in Locked expect mutex_ to be held already, while registryMutex guards just the
 * list of running queries.
 */
#include "platform/services/NSMetadataQuery.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/services/UbiquityContainer.h"

namespace {

// The root is watched only to notice Documents appearing, vanishing or being replaced, so events
// about file contents are not requested. IN_ONLYDIR makes adding the watch fail if the path is not
// a folder.
constexpr std::uint32_t kRootEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
constexpr std::uint32_t kDocumentsEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                           IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Events after which a file that is still there has new contents.
constexpr std::uint32_t kContentEvents = IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_TO;

// Guards runningQueries(): queries start and stop on any queue, writers walk the list on theirs.
std::mutex registryMutex;

std::vector<std::weak_ptr<NSMetadataQuery>>& runningQueries() {
    static std::vector<std::weak_ptr<NSMetadataQuery>> queries;
    return queries;
}

// Bytes in the UTF-8 sequence starting at name[i] (1 for a stray byte).
std::size_t characterLength(std::string_view name, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. The result is cut
    // to what is left of the name, so a truncated sequence cannot step past its end.
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    return std::min(length, name.size() - i);
}

bool isDotOrDotDot(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

}  // namespace

NSMetadataQuery::NSMetadataQuery() : queue_(DispatchQueue::serial("NSMetadataQuery")) {}

// By now weak_from_this() has expired, so stopQuery drops this query from the registry through its
// test for dead entries, not by comparing pointers.
NSMetadataQuery::~NSMetadataQuery() { stopQuery(); }

void NSMetadataQuery::setSearchScopes(std::vector<std::string> scopes) { scopes_ = std::move(scopes); }

void NSMetadataQuery::setNameLikePattern(std::string pattern) { pattern_ = std::move(pattern); }

// Greedy matching that returns only to the latest star. For "ab.md" against "*.md", the star first
// takes nothing, then "a", then "ab", after which ".md" matches to the end. An empty pattern
// matches only an empty name.
bool NSMetadataQuery::nameIsLike(std::string_view name, std::string_view pattern) {
    std::size_t n = 0, p = 0;
    std::size_t starPattern = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            // Steps over a whole UTF-8 character, so one ? matches "é" although it is two bytes.
            n += characterLength(name, n);
            ++p;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++n;
            ++p;
        } else if (starPattern != std::string_view::npos) {
            // Let the last star take one more character and try again from there.
            p = starPattern + 1;
            starName += characterLength(name, starName);
            n = starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool NSMetadataQuery::startQuery() {
    {
        std::lock_guard lock(mutex_);
        if (started_ || std::find(scopes_.begin(), scopes_.end(), NSMetadataQueryUbiquitousDocumentsScope) == scopes_.end())
            return false;
        const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (descriptor < 0) return false;
        inotify_ = descriptor;
        started_ = true;
        gathering_ = true;
        rootPath_ = UbiquityContainer::rootPath();
        documentsPath_ = std::make_shared<const std::string>(UbiquityContainer::documentsPath());
        // An empty list, not null, because rescanLocked dereferences results_ to compare with the
        // previous scan.
        results_ = std::make_shared<const ItemList>();
        ++generation_;
        // The query owns the source, so a strong reference in its handler would form a cycle and
        // the destructor would not run. weak_from_this also means the query must be held by a
        // shared_ptr.
        std::weak_ptr<NSMetadataQuery> weak = weak_from_this();
        source_ = DispatchSource::read(descriptor, queue_);
        source_->setEventHandler([weak] {
            if (auto self = weak.lock()) self->readEvents();
        });
        // Takes the descriptor by value, because stopQuery resets inotify_ to -1.
        source_->setCancelHandler([descriptor] { ::close(descriptor); });
        source_->resume();
        queue_->async([weak] {
            if (auto self = weak.lock()) self->gather();
        });
    }
    {
        std::lock_guard lock(registryMutex);
        runningQueries().push_back(weak_from_this());
    }
    NSNotificationCenter::defaultCenter().addObserver<NSMetadataQuery>(
        shared_from_this(), NSUbiquityIdentityDidChangeNotification, nullptr,
        [](NSMetadataQuery& query, const NSNotification&) { query.accountChanged(); });
    return true;
}

void NSMetadataQuery::stopQuery() {
    {
        std::lock_guard lock(mutex_);
        // Makes a second stop, or destroying a query that was never started, do nothing.
        if (!started_) return;
        started_ = false;
        gathering_ = false;
        source_->cancel();  // its cancel handler closes the descriptor
        source_.reset();
        inotify_ = rootWatch_ = documentsWatch_ = -1;
    }
    {
        std::lock_guard lock(registryMutex);
        auto& queries = runningQueries();
        queries.erase(std::remove_if(queries.begin(), queries.end(),
                                     [this](const std::weak_ptr<NSMetadataQuery>& weak) {
                                         auto query = weak.lock();
                                         return !query || query.get() == this;
                                     }),
                      queries.end());
    }
    NSNotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

bool NSMetadataQuery::isStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

bool NSMetadataQuery::isGathering() const {
    std::lock_guard lock(mutex_);
    return gathering_;
}

void NSMetadataQuery::disableUpdates() {
    std::lock_guard lock(mutex_);
    ++disableCount_;
}

void NSMetadataQuery::enableUpdates() {
    std::lock_guard lock(mutex_);
    // An enable without a matching disable is ignored. After two disables the first enable leaves
    // the count at 1, and the results stay frozen until the second.
    if (disableCount_ > 0) --disableCount_;
    if (disableCount_ > 0 || !pendingChange_) return;
    pendingChange_ = false;
    const bool contentChanged = pendingContentChange_;
    pendingContentChange_ = false;
    applyChangeLocked(contentChanged);
}

std::vector<NSMetadataItemPtr> NSMetadataQuery::results() const {
    std::lock_guard lock(mutex_);
    return results_ ? *results_ : ItemList{};
}

// The list and its number are copied under one lock, so they belong to the same scan.
NSMetadataQuery::Snapshot NSMetadataQuery::snapshot() const {
    std::lock_guard lock(mutex_);
    return {results_ ? *results_ : ItemList{}, generation_};
}

std::size_t NSMetadataQuery::resultCount() const {
    std::lock_guard lock(mutex_);
    return results_ ? results_->size() : 0;
}

void NSMetadataQuery::containerDidChange() {
    std::vector<std::weak_ptr<NSMetadataQuery>> queries;
    {
        std::lock_guard lock(registryMutex);
        // Copies the list so that registryMutex is not held while each query takes its own mutex_
        // and scans the folder.
        queries = runningQueries();
    }
    for (const auto& weak : queries)
        if (auto query = weak.lock()) query->readEvents();
}

void NSMetadataQuery::gather() {
    {
        std::lock_guard lock(mutex_);
        if (!started_) return;
        // Watches come before the scan: a file created between the two steps then shows up as an
        // event. In the other order it could be missed by both.
        watchFoldersLocked();
        rescanLocked();
        gathering_ = false;
    }
    post(NSMetadataQueryDidFinishGatheringNotification);
}

void NSMetadataQuery::readEvents() {
    std::lock_guard lock(mutex_);
    // While gathering, events are left unread on the descriptor, since the first scan is still to
    // come.
    if (!started_ || gathering_) return;
    bool contentChanged = false;
    if (drainLocked(&contentChanged)) applyChangeLocked(contentChanged);
}

void NSMetadataQuery::accountChanged() {
    std::lock_guard lock(mutex_);
    if (!started_ || gathering_) return;
    // No folder event accompanies a sign-in or sign-out, so the rescan is forced. An update is
    // posted only if the list of names changes.
    applyChangeLocked(false);
}

void NSMetadataQuery::watchFoldersLocked() {
    if (rootWatch_ < 0) {
        // inotify cannot watch a path that does not exist, so the root is made first.
        NSFileManager::defaultManager().createDirectoryAtPath(rootPath_, true);
        rootWatch_ = ::inotify_add_watch(inotify_, rootPath_.c_str(), kRootEvents);
    }
    // The folder may be new, gone or replaced: watch whatever folder is there now.
    if (documentsWatch_ >= 0) ::inotify_rm_watch(inotify_, documentsWatch_);
    documentsWatch_ = ::inotify_add_watch(inotify_, documentsPath_->c_str(), kDocumentsEvents);
}

bool NSMetadataQuery::drainLocked(bool* contentChanged) {
    bool changed = false;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
        // The descriptor is non-blocking, so read fails once no events are left, and this ends the
        // loop.
        if (length <= 0) break;
        for (const char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            at += sizeof(inotify_event) + event->len;
            // event->len counts padding zeros too, so the view is built from the C string and
            // stops at the first zero.
            const std::string_view name = event->len ? std::string_view(event->name) : std::string_view();
            // The kernel dropped events, so assume both names and contents changed. This test
            // comes first because an overflow event carries wd -1, which would equal an unset
            // rootWatch_.
            if (event->mask & IN_Q_OVERFLOW) {
                changed = *contentChanged = true;
            } else if (event->wd == rootWatch_) {
                if (event->mask & IN_IGNORED) rootWatch_ = -1;
                if (name == "Documents") {
                    watchFoldersLocked();
                    changed = true;
                }
            } else if (event->wd == documentsWatch_) {
                if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                    // The kernel has already removed this watch, so the number is forgotten before
                    // watchFoldersLocked would try to remove it again.
                    if (event->mask & IN_IGNORED) documentsWatch_ = -1;
                    watchFoldersLocked();
                    changed = true;
                } else if (nameIsLike(name, pattern_)) {
                    changed = true;
                    if (event->mask & kContentEvents) *contentChanged = true;
                }
            }
        }
    }
    return changed;
}

void NSMetadataQuery::applyChangeLocked(bool contentChanged) {
    if (disableCount_ > 0) {
        pendingChange_ = true;
        pendingContentChange_ = pendingContentChange_ || contentChanged;
        return;
    }
    // The rescan stands first so that it runs even when contentChanged is true. A rewritten file
    // leaves the names equal, and contentChanged alone then causes the update.
    if (rescanLocked() || contentChanged) post(NSMetadataQueryDidUpdateNotification);
}

bool NSMetadataQuery::rescanLocked() {
    std::vector<std::string> names;
    if (UbiquityContainer::isAccountAvailable()) {
        if (DIR* folder = ::opendir(documentsPath_->c_str())) {
            const int descriptor = ::dirfd(folder);
            while (const dirent* entry = ::readdir(folder)) {
                if (isDotOrDotDot(entry->d_name)) continue;
                // Some file systems do not report entry types, so ask fstatat. AT_SYMLINK_NOFOLLOW
                // keeps a link to a regular file from counting as one.
                if (entry->d_type == DT_UNKNOWN) {
                    struct stat status;
                    if (::fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
                        continue;
                } else if (entry->d_type != DT_REG) {
                    continue;
                }
                if (nameIsLike(entry->d_name, pattern_)) names.emplace_back(entry->d_name);
            }
            ::closedir(folder);
        }
    }
    std::sort(names.begin(), names.end());

    // Items of names seen before are kept, so an item stays the same object across updates.
    const ItemList& previous = *results_;
    auto next = std::make_shared<ItemList>();
    next->reserve(names.size());
    bool same = names.size() == previous.size();
    std::size_t old = 0;
    // Walks both sorted lists together. With previous names a, c and new names a, b, the sizes
    // agree and a keeps its item, but b is not found, so same becomes false.
    for (std::string& name : names) {
        while (old < previous.size() && previous[old]->fileSystemName() < name) ++old;
        if (old < previous.size() && previous[old]->fileSystemName() == name) {
            next->push_back(previous[old]);
        } else {
            same = false;
            next->push_back(std::make_shared<NSMetadataItem>(documentsPath_, std::move(name)));
        }
    }
    results_ = std::move(next);
    // Grows even when the names are unchanged, so a larger number means a later scan, not a
    // different list.
    ++generation_;
    return !same;
}

void NSMetadataQuery::post(const char* name) {
    // Queued, not run here, because callers may hold mutex_ and isStarted locks it again. The
    // check drops a notification whose query was stopped in the meantime.
    DispatchQueue::main()->asyncFor(weak_from_this(), [name](NSMetadataQuery& self) {
        if (!self.isStarted()) return;
        NSNotificationCenter::defaultCenter().postNotificationName(name, self.shared_from_this());
    });
}
