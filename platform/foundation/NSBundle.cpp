/*
 * Finds the resource folder once, when the shared bundle is first asked for, and keeps the
 * dictionary read from its Info.json. Changing the folder reads Info.json again, so the path and
 * the dictionary stay in step. Resource lookups build a path under the folder and check the disk
 * on every call.
 */
#include "platform/foundation/NSBundle.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An unreadable link gives an empty path, which makes the walk in findResources end before its
// first step.
fs::path executableDirectory() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

std::string findResources() {
    // A non-empty override is taken as it is, without looking for Info.json in it.
    if (const char* env = std::getenv("STELVANE_RESOURCES"); env && *env) return env;
    // Walk up from the executable: build/app/stelvane, build/tests/x/test, an installed bin/.
    for (fs::path dir = executableDirectory(); !dir.empty(); dir = dir.parent_path()) {
        std::error_code error;
        if (fs::is_regular_file(dir / "resources" / "Info.json", error)) return (dir / "resources").string();
        // The parent of the root is the root itself, so without this the loop would never end.
        if (dir == dir.parent_path()) break;
    }
#ifdef STELVANE_SOURCE_RESOURCES
    return STELVANE_SOURCE_RESOURCES;
#else
    return "resources";
#endif
}

}  // namespace

NSBundle& NSBundle::mainBundle() {
    static NSBundle bundle;
    return bundle;
}

NSBundle::NSBundle() : resourcePath_(findResources()) { loadInfo(); }

void NSBundle::setResourcePath(std::string path) {
    resourcePath_ = std::move(path);
    loadInfo();
}

void NSBundle::loadInfo() {
    // Cleared first, so a missing file or one that holds no dictionary leaves an empty dictionary,
    // not the previous folder's.
    info_.clear();
    std::ifstream in(fs::path(resourcePath_) / "Info.json", std::ios::binary);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    const Value parsed = Value::fromJSON(text.str());
    if (parsed.isDictionary()) info_ = parsed.asDictionary();
}

std::optional<std::string> NSBundle::pathForResource(const std::string& name, const std::string& type,
                                                     const std::string& subdirectory) const {
    // Resource names come from code, but refuse anything that would leave the folder.
    if (name.empty() || name.find("..") != std::string::npos || subdirectory.find("..") != std::string::npos)
        return std::nullopt;
    fs::path path = fs::path(resourcePath_);
    if (!subdirectory.empty()) path /= subdirectory;
    path /= type.empty() ? name : name + "." + type;
    std::error_code error;
    // A folder of that name counts as found too.
    if (!fs::exists(path, error)) return std::nullopt;
    return path.string();
}
