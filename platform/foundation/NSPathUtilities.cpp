/*
 * Resolves the home folder lazily and derives the other paths from it. The first NSHomeDirectory
 * call picks the chosen path or the environment's, makes it absolute, creates the folders and
 * caches the string; later calls return the cache. setHomeDirectory only clears that cache and
 * raises the generation count, so the new folders appear on the next request, not at the call.
 */
#include "platform/foundation/NSPathUtilities.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Guards the chosen home and whether its folders were made; any thread may ask for it.
std::mutex homeMutex;
std::optional<std::string> chosenHome;  // set by setHomeDirectory
std::string resolvedHome;               // what NSHomeDirectory answers; "" until first use
std::atomic<std::uint64_t> generation{0};

// An empty HOME counts as unset, so the password database is asked next and /tmp is the last
// resort.
std::string userHome() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/tmp";
}

std::string environmentHome() {
    if (const char* home = std::getenv("STELVANE_HOME"); home && *home) return home;
    return userHome() + "/.local/share/stelvane";
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Stops at one character so that "/" survives; "/srv/app//" becomes "/srv/app".
    return path;
}

// The home itself is private to the user (0700); the folders inside follow the umask.
// Failures are left for the operation that writes there to report.
void createFolders(const std::string& home) {
    std::error_code error;
    const fs::path root(home);
    if (!fs::exists(root, error)) {
        // The parents are made separately so that only the last folder gets mode 0700. This relies
        // on the path having no trailing slash: parent_path of "/a/b/" is "/a/b", which would
        // create the home itself under the umask. A home that already exists keeps its mode.
        fs::create_directories(root.parent_path(), error);
        ::mkdir(home.c_str(), 0700);
    }
    for (const char* sub : {"Documents", "Library/Private Documents", "Library/Preferences", "Library/Caches", "tmp"})
        fs::create_directories(root / sub, error);
}

}  // namespace

std::string NSHomeDirectory() {
    std::lock_guard lock(homeMutex);
    if (resolvedHome.empty()) {
        std::string home = chosenHome ? *chosenHome : environmentHome();
        if (home.front() != '/') {
            std::error_code error;
            // A relative path is fixed against the working directory now, so a later chdir does
            // not move the home.
            home = fs::absolute(home, error).lexically_normal().string();
        }
        resolvedHome = withoutTrailingSlash(home);
        createFolders(resolvedHome);
    }
    return resolvedHome;
}

void setHomeDirectory(std::string path) {
    std::lock_guard lock(homeMutex);
    if (path.empty()) chosenHome.reset();
    else chosenHome = std::move(path);
    resolvedHome.clear();
    // Raised while the lock is held: a caller that sees the new count and then asks for the home
    // waits for the lock and gets the new path.
    generation.fetch_add(1);
}

std::uint64_t homeDirectoryGeneration() { return generation.load(); }

std::string NSTemporaryDirectory() { return NSHomeDirectory() + "/tmp/"; }

std::string directoryPath(NSSearchPathDirectory directory) {
    // Goes through NSHomeDirectory, so asking for a path also creates the home when it is not
    // there yet.
    const std::string home = NSHomeDirectory();
    switch (directory) {
    case NSLibraryDirectory: return home + "/Library";
    case NSUserDirectory: return home;
    case NSDocumentDirectory: return home + "/Documents";
    case NSCachesDirectory: return home + "/Library/Caches";
    case NSApplicationSupportDirectory: return home + "/Library/Application Support";
    }
    return home;
}

std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domainMask, bool) {
    if (!(domainMask & NSUserDomainMask)) return {};
    return {directoryPath(directory)};
}
