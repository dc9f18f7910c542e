/*
 * Gives the file logger tests a temporary folder and small helpers to read, write, date and list
 * what is in it. A ScratchFolder creates its folder on construction and deletes it on destruction,
 * so a test checks path() for empty first and keeps the object alive while it uses the files.
 */
#include "tests/webserver/logging/LogFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

ScratchFolder::ScratchFolder(FolderKind kind) {
    std::filesystem::path parent;
    if (kind == FolderKind::Project) {
        // ctest runs the tests in the build folder.
        parent = std::filesystem::current_path();
    } else {
        struct statfs info {};
        if (statfs("/dev/shm", &info) != 0 || info.f_type != TMPFS_MAGIC) return;
        parent = "/dev/shm";
    }
    // mkdtemp replaces the six X's in place, so it is given the string's own buffer, and path_ is
    // set only if the folder was made.
    std::string pattern = (parent / "stelvane-logs-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    if (path_.empty()) return;
    // The overload with an error code is used because a destructor must not throw.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    // A file that cannot be opened reads as an empty string.
    content << file.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

void setModificationDate(const std::string& path, Date date) {
    // Rounding down keeps tv_nsec from going negative before 1970: -0.25 becomes -1 s and
    // 750000000 ns.
    const double whole = std::floor(date.secondsSince1970);
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(whole);
    times[1].tv_nsec = long((date.secondsSince1970 - whole) * 1e9);
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::vector<std::string> folderContents(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string kindName(FolderKind kind) { return kind == FolderKind::Project ? "Project" : "Memory"; }
