/*
 * Lets coordinated writers run one at a time per path within this process, while writers of
 * unrelated paths run side by side. Each call claims its paths in a shared set, runs the writer on
 * the calling thread without holding the mutex, then frees them.
 */
#include "platform/services/NSFileCoordinator.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>

#include "platform/services/NSMetadataQuery.h"

namespace {

// Guards busyPaths: the paths some coordinated writer holds, on any thread.
std::mutex pathsMutex;
std::condition_variable pathsReleased;
std::set<std::string> busyPaths;

std::string keyOf(const NSURL& url) { return url.filePath().value_or(url.absoluteString()); }

}  // namespace

void NSFileCoordinator::coordinateWritingItemAtURL(const NSURL& url, unsigned, NSError*,
                                                   const std::function<void(const NSURL&)>& writer) {
    coordinate({keyOf(url)}, [&] { writer(url); });
}

void NSFileCoordinator::coordinateWritingItemAtURL(const NSURL& url1, unsigned, const NSURL& url2, unsigned, NSError*,
                                                   const std::function<void(const NSURL&, const NSURL&)>& writer) {
    coordinate({keyOf(url1), keyOf(url2)}, [&] { writer(url1, url2); });
}

void NSFileCoordinator::coordinate(std::vector<std::string> paths, const std::function<void()>& writer) {
    // Sorting puts equal paths side by side for std::unique, so two URLs of one file claim it
    // once.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    {
        std::unique_lock lock(pathsMutex);
        // Takes all paths or none, so two writers claiming the same pair cannot each hold one and
        // wait for the other. A writer must not coordinate a path its own call holds: that wait
        // would never end.
        pathsReleased.wait(lock, [&] {
            return std::none_of(paths.begin(), paths.end(), [](const std::string& path) { return busyPaths.count(path) > 0; });
        });
        busyPaths.insert(paths.begin(), paths.end());
    }
    // A destructor frees the paths even when the writer throws.
    struct Release {
        const std::vector<std::string>& paths;
        ~Release() {
            {
                std::lock_guard lock(pathsMutex);
                for (const std::string& path : paths) busyPaths.erase(path);
            }
            // Wakes every waiter, as each may want different paths.
            pathsReleased.notify_all();
            NSMetadataQuery::containerDidChange();
        }
    } release{paths};
    writer();
}
