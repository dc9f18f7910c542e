/*
 * Owns the folder of log files: it makes new ones, lists those already there and deletes the
 * oldest beyond a limit. The folder itself is the only record; each listing reads it again and
 * knows its files by the shape of their names, so the names created and the names recognised must
 * agree. The sorted lists all rest on sortedLogFileInfos, and deleteOldLogFiles relies on its
 * newest-first order. Deletion runs after a file is created and when the limit changes, the latter
 * on the logging queue if a shared_ptr owns the object.
 */
#include "webserver/logging/LogFileManagerDefault.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSUUID.h"
#include "platform/foundation/StringFormat.h"
#include "webserver/logging/Log.h"
#include "webserver/logging/LogFileSystem.h"

namespace {

// createNewLogFile spells this prefix out again; were the two to differ, new files would be
// neither listed nor deleted.
constexpr std::string_view logFilePrefix = "log-";
constexpr std::size_t shortUUIDLength = 6;

}  // namespace

LogFileManagerDefault::LogFileManagerDefault() : LogFileManagerDefault(std::nullopt) {}

LogFileManagerDefault::LogFileManagerDefault(std::optional<std::string> logsDirectory)
    : logsDirectory_(logsDirectory ? std::move(*logsDirectory) : defaultLogsDirectory()) {}

std::string LogFileManagerDefault::defaultLogsDirectory() { return directoryPath(NSCachesDirectory) + "/Logs"; }

// Checked on each call, so a folder deleted while the program runs is made again. The path is
// returned even when that fails.
std::string LogFileManagerDefault::logsDirectory() {
    NSFileManager& files = NSFileManager::defaultManager();
    if (!files.fileExistsAtPath(logsDirectory_)) {
        NSError error;
        if (!files.createDirectoryAtPath(logsDirectory_, true, &error))
            logLine(stringWithFormat("FileLogManagerDefault: Error creating logsDirectory: %@", error.description()));
    }
    return logsDirectory_;
}

// The length test comes first so that the six characters are sure to exist. "log-1A2B3C.txt"
// passes, "log-1a2b3c.txt" does not, and whatever follows the six digits is ignored.
bool LogFileManagerDefault::isLogFile(std::string_view fileName) {
    if (!fileName.starts_with(logFilePrefix) || fileName.size() < logFilePrefix.size() + shortUUIDLength) return false;
    return std::all_of(fileName.begin() + logFilePrefix.size(),
                       fileName.begin() + logFilePrefix.size() + shortUUIDLength,
                       [](char c) { return std::string_view("0123456789ABCDEF").find(c) != std::string_view::npos; });
}

std::string LogFileManagerDefault::generateShortUUID() { return NSUUID().UUIDString().substr(0, shortUUIDLength); }

std::vector<std::string> LogFileManagerDefault::unsortedLogFilePaths() {
    const std::string directory = logsDirectory();
    std::vector<std::string> paths;
    auto names = NSFileManager::defaultManager().contentsOfDirectoryAtPath(directory);
    if (!names) return paths;
    for (const std::string& name : *names) {
        if (!isLogFile(name)) continue;
        std::string path = directory + "/" + name;
        // A folder of that name is not ours to write into or delete.
        bool isDirectory = false;
        if (NSFileManager::defaultManager().fileExistsAtPath(path, &isDirectory) && isDirectory) continue;
        paths.push_back(std::move(path));
    }
    return paths;
}

std::vector<std::string> LogFileManagerDefault::unsortedLogFileNames() {
    std::vector<std::string> names;
    for (const std::string& path : unsortedLogFilePaths()) names.push_back(lastComponent(path));
    return names;
}

std::vector<LogFileInfoPtr> LogFileManagerDefault::unsortedLogFileInfos() {
    std::vector<LogFileInfoPtr> infos;
    for (std::string& path : unsortedLogFilePaths()) infos.push_back(LogFileInfo::logFileWithPath(std::move(path)));
    return infos;
}

std::vector<std::string> LogFileManagerDefault::sortedLogFilePaths() {
    std::vector<std::string> paths;
    for (const LogFileInfoPtr& info : sortedLogFileInfos()) paths.push_back(info->filePath());
    return paths;
}

std::vector<std::string> LogFileManagerDefault::sortedLogFileNames() {
    std::vector<std::string> names;
    for (const LogFileInfoPtr& info : sortedLogFileInfos()) names.push_back(info->fileName());
    return names;
}

std::vector<LogFileInfoPtr> LogFileManagerDefault::sortedLogFileInfos() {
    std::vector<LogFileInfoPtr> infos = unsortedLogFileInfos();
    // The file with the later date answers -1, which puts the newest first; files without a date
    // go last, and equal dates keep the order of the listing.
    std::stable_sort(infos.begin(), infos.end(), [](const LogFileInfoPtr& a, const LogFileInfoPtr& b) {
        return a->reverseCompareByCreationDate(*b) < 0;
    });
    return infos;
}

std::optional<std::string> LogFileManagerDefault::createNewLogFile() {
    const std::string directory = logsDirectory();
    for (;;) {
        std::string path = directory + "/log-" + generateShortUUID() + ".txt";
        // Exclusive creation: another logger may pick the same name at the same moment.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            logLine(stringWithFormat("FileLogManagerDefault: Error creating log file (%@): %@", path,
                                        std::string(strerror(errno))));
            return std::nullopt;
        }
        close(fd);
        // Fixes the creation time now where the file system keeps none of its own.
        LogFileInfo(path).creationDate();
        // Done once the new file exists, so that it, unarchived and normally the newest, is the
        // one spared at the front of the list.
        deleteOldLogFiles();
        return path;
    }
}

void LogFileManagerDefault::deleteOldLogFiles() {
    const std::uint64_t maximum = maximumNumberOfLogFiles_;
    if (maximum == 0) return;
    std::vector<LogFileInfoPtr> infos = sortedLogFileInfos();
    auto candidates = infos.begin();
    if (!infos.empty() && !infos.front()->isArchived()) ++candidates;  // the file being written
    // With a maximum of 3 and five files, the first unarchived, four are candidates and the one at
    // index 4 is up for deletion. Returning here also keeps the iterator below from being moved
    // past the end when the maximum is larger than the list.
    if (std::uint64_t(infos.end() - candidates) <= maximum) return;
    for (auto info = candidates + std::ptrdiff_t(maximum); info != infos.end(); ++info) {
        // Dates can mislead (a copied folder, a clock set back): a file still open for writing
        // is spared whatever its place.
        if (!(*info)->isArchived() && (*info)->isBeingWritten()) continue;
        (*info)->removeFile();
    }
}

void LogFileManagerDefault::setMaximumNumberOfLogFiles(std::uint64_t maximumNumberOfLogFiles) {
    if (maximumNumberOfLogFiles_.exchange(maximumNumberOfLogFiles) == maximumNumberOfLogFiles) return;
    // Null when no shared_ptr owns this object; the deletion then runs at once on the caller's
    // thread. Otherwise the captured pointer keeps the manager alive until the queued block has
    // run.
    auto self = weak_from_this().lock();
    if (!self) {
        deleteOldLogFiles();
        return;
    }
    Log::loggingQueue()->async([self] { self->deleteOldLogFiles(); });
}
