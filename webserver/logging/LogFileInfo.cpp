/*
 * Reads what is known of one log file from the file system and keeps most answers in the object,
 * though the archived flag is looked up afresh on each call. Markers are read, set and cleared
 * through attributeValue, setAttributeValue and removeAttribute, which use an extended attribute
 * or a sidecar file. The archived flag needs just a marker's presence, while creationDate stores a
 * number in one when no birth time is reported. Sidecar paths derive from filePath_, so a rename
 * must move them before that path changes.
 */
#include "webserver/logging/LogFileInfo.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/StringFormat.h"
#include "webserver/logging/LogFileSystem.h"

namespace {

// Switches the tests set.
std::atomic<bool> refusesExtendedAttributes{false};  // set by a test, read on the loggers' queues
std::atomic<bool> hidesBirthTime{false};  // set by a test, read on the loggers' queues

// Linux lets ordinary programs keep attributes on regular files under the "user." namespace; a
// name without a namespace is refused as unsupported, which would send each marker to a sidecar.
std::string userAttributeName(const std::string& name) { return "user." + name; }

bool refused(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

Date dateFromTimestamp(const struct statx_timestamp& time) {
    return Date{double(time.tv_sec) + double(time.tv_nsec) / 1'000'000'000.0};
}

// Success does not mean that a birth time came back: statx sets STATX_BTIME in stx_mask when it
// did, so callers check the mask before using stx_btime.
std::optional<struct statx> statFile(const std::string& path, int* error) {
    struct statx status {};
    if (statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &status) != 0) {
        if (error) *error = errno;
        return std::nullopt;
    }
    return status;
}

// An empty file gives an empty string, and nullopt means it could not be opened; the archived
// marker, whose sidecar is empty, relies on that difference.
std::optional<std::string> readWholeFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string content;
    char buffer[256];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        content.append(buffer, std::size_t(n));
    }
    close(fd);
    return content;
}

bool writeWholeFile(const std::string& path, const std::string& content, int* error) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    std::size_t written = 0;
    while (written < content.size()) {
        ssize_t n = write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = errno;
            close(fd);
            return false;
        }
        written += std::size_t(n);
    }
    close(fd);
    return true;
}

// "/logs/a.txt" gives "/logs", "/a.txt" gives "/" where the plain substr would give an empty
// string, and a bare "a.txt" gives the current folder.
std::string directoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Minus infinity takes the place of a missing date, so two missing dates compare equal and the
// result stays a consistent order for sorting.
int compareReversed(const std::optional<Date>& mine, const std::optional<Date>& theirs) {
    const double a = mine ? mine->secondsSince1970 : -INFINITY;
    const double b = theirs ? theirs->secondsSince1970 : -INFINITY;
    if (a > b) return -1;
    if (a < b) return 1;
    return 0;
}

}  // namespace

LogFileInfoPtr LogFileInfo::logFileWithPath(std::string filePath) {
    return std::make_shared<LogFileInfo>(std::move(filePath));
}

LogFileInfo::LogFileInfo(std::string filePath) : filePath_(std::move(filePath)) {}

const std::string& LogFileInfo::fileName() {
    if (!fileName_) fileName_ = lastComponent(filePath_);
    return *fileName_;
}

const std::optional<NSFileAttributes>& LogFileInfo::fileAttributes() {
    if (!fileAttributes_) fileAttributes_ = NSFileManager::defaultManager().attributesOfItemAtPath(filePath_);
    return fileAttributes_;
}

// Tries the cached date, the birth time, the stored marker, then the earlier of the modification
// and change times, which it stores for later objects on the same file. A failed stat caches
// nothing, so the next call tries again.
std::optional<Date> LogFileInfo::creationDate() {
    if (creationDate_) return creationDate_;
    int error = 0;
    auto status = statFile(filePath_, &error);
    if (!status) {
        logLine(stringWithFormat("LogFileInfo: creationDate(%@): getattrlist result = %i", fileName(), error));
        return std::nullopt;
    }
    if ((status->stx_mask & STATX_BTIME) && !hidesBirthTime) {
        creationDate_ = dateFromTimestamp(status->stx_btime);
        return creationDate_;
    }
    // No birth time here: the time stored when the file was first seen, so that the date
    // does not move as the file is written.
    if (auto stored = attributeValue(LogFileCreationAttributeName)) {
        char* end = nullptr;
        const double seconds = std::strtod(stored->c_str(), &end);
        // end still at the start means no number was read, as with an empty marker; strtod also
        // accepts "inf" and "nan", which the finiteness test turns away. Either way a new date is
        // derived below and overwrites the marker.
        if (end != stored->c_str() && std::isfinite(seconds)) {
            creationDate_ = Date{seconds};
            return creationDate_;
        }
    }
    const Date modified = dateFromTimestamp(status->stx_mtime);
    const Date changed = dateFromTimestamp(status->stx_ctime);
    // Writing the file moves both times forward, so the earlier one is taken as the better
    // estimate of its creation.
    const struct statx_timestamp& earliest = modified <= changed ? status->stx_mtime : status->stx_ctime;
    char text[48];
    // The nanoseconds are padded to nine digits: 5,000,000 ns after second 1700000000 gives
    // "1700000000.005000000", where unpadded digits would read back as half a second.
    std::snprintf(text, sizeof text, "%lld.%09u", static_cast<long long>(earliest.tv_sec), unsigned(earliest.tv_nsec));
    creationDate_ = dateFromTimestamp(earliest);
    if (!setAttributeValue(LogFileCreationAttributeName, text, &error))
        logLine(stringWithFormat("LogFileInfo: setxattr(%@, %@): error = %i", LogFileCreationAttributeName,
                                    fileName(), error));
    return creationDate_;
}

std::optional<Date> LogFileInfo::modificationDate() {
    if (!modificationDate_) {
        if (const auto& attributes = fileAttributes()) modificationDate_ = attributes->fileModificationDate;
    }
    return modificationDate_;
}

std::uint64_t LogFileInfo::fileSize() {
    if (fileSize_ == 0) {
        // Read afresh: the cached attributes of a file that was empty say nothing of it now.
        fileAttributes_.reset();
        if (const auto& attributes = fileAttributes()) fileSize_ = attributes->fileSize;
    }
    return fileSize_;
}

double LogFileInfo::age() {
    auto created = creationDate();
    if (!created) return 0;
    return Clock::now().secondsSince1970 - created->secondsSince1970;
}

bool LogFileInfo::isArchived() const { return hasExtendedAttributeWithName(LogFileArchivedAttributeName); }

void LogFileInfo::setIsArchived(bool archived) {
    if (archived)
        addExtendedAttributeWithName(LogFileArchivedAttributeName);
    else
        removeExtendedAttributeWithName(LogFileArchivedAttributeName);
}

bool LogFileInfo::isBeingWritten() const {
    int fd = open(filePath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Asks for an exclusive lock without waiting: a writer's shared lock makes that fail with
    // EWOULDBLOCK. flock locks belong to the open file, not the process, so this fresh descriptor
    // also conflicts with a writer in the same process. Other failures count as not being written.
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);  // also drops the lock, when it was taken
    return locked;
}

void LogFileInfo::reset() {
    fileName_.reset();
    fileAttributes_.reset();
    creationDate_.reset();
    modificationDate_.reset();
}

// Extended attributes travel with the file itself, so only sidecars need moving by hand, and only
// after the file has moved: a failed move leaves them matching the old name.
void LogFileInfo::renameFile(const std::string& newFileName) {
    if (newFileName == fileName()) return;
    const std::string directory = directoryOf(filePath_);
    const std::string newPath = directory + "/" + newFileName;
    NSError error;
    if (!NSFileManager::defaultManager().moveItemAtPath(filePath_, newPath, &error)) {
        logLine(stringWithFormat("LogFileInfo: Error renaming file (%@): %@", fileName(), error.description()));
        return;
    }
    // The markers kept beside the file go with it.
    for (const char* name : {LogFileArchivedAttributeName, LogFileCreationAttributeName}) {
        // sidecarPath reads filePath_, which must still hold the old path here.
        const std::string oldSidecar = sidecarPath(name);
        if (access(oldSidecar.c_str(), F_OK) == 0)
            std::rename(oldSidecar.c_str(), (directory + "/." + newFileName + "." + name).c_str());
    }
    filePath_ = newPath;
    reset();
}

bool LogFileInfo::removeFile() {
    // The markers first: a marker left without its file would mean nothing.
    for (const char* name : {LogFileArchivedAttributeName, LogFileCreationAttributeName}) unlink(sidecarPath(name).c_str());
    // The result tells of the log file alone; unlinking the sidecars may fail simply because there
    // are none.
    return NSFileManager::defaultManager().removeItemAtPath(filePath_);
}

bool LogFileInfo::hasExtendedAttributeWithName(const std::string& name) const {
    return attributeValue(name).has_value();
}

void LogFileInfo::addExtendedAttributeWithName(const std::string& name) {
    int error = 0;
    if (!setAttributeValue(name, "", &error))
        logLine(stringWithFormat("LogFileInfo: setxattr(%@, %@): error = %i", name, lastComponent(filePath_), error));
}

void LogFileInfo::removeExtendedAttributeWithName(const std::string& name) {
    int error = 0;
    if (!removeAttribute(name, &error))
        logLine(
            stringWithFormat("LogFileInfo: removexattr(%@, %@): error = %i", name, lastComponent(filePath_), error));
}

int LogFileInfo::reverseCompareByCreationDate(LogFileInfo& other) {
    return compareReversed(creationDate(), other.creationDate());
}

int LogFileInfo::reverseCompareByModificationDate(LogFileInfo& other) {
    return compareReversed(modificationDate(), other.modificationDate());
}

// Not a pure read: it fills the caches, and creationDate may store a marker for the file. Dates
// that cannot be read appear as an empty Value.
std::string LogFileInfo::description() {
    Value attributes;
    if (const auto& a = fileAttributes())
        attributes = Value::dictionary({{"NSFileSize", Value(a->fileSize)},
                                        {"NSFileModificationDate", Value(a->fileModificationDate)},
                                        {"NSFileCreationDate", Value(a->fileCreationDate)},
                                        {"NSFilePosixPermissions", Value(a->filePosixPermissions)}});
    auto optionalDate = [](const std::optional<Date>& date) { return date ? Value(*date) : Value(); };
    return Value::dictionary({{"filePath", Value(filePath_)},
                              {"fileName", Value(fileName())},
                              {"fileAttributes", attributes},
                              {"creationDate", optionalDate(creationDate())},
                              {"modificationDate", optionalDate(modificationDate())},
                              {"fileSize", Value(fileSize())},
                              {"age", Value(age())},
                              {"isArchived", Value(isArchived())}})
        .description();
}

void LogFileInfo::setFileSystemRefusesExtendedAttributesForTesting(bool refuses) { refusesExtendedAttributes = refuses; }

void LogFileInfo::setFileSystemHidesBirthTimeForTesting(bool hides) { hidesBirthTime = hides; }

// "/logs/log-1A2B3C.txt" and "app.log.archived" give "/logs/.log-1A2B3C.txt.app.log.archived". The
// leading dot also keeps LogFileManagerDefault::isLogFile from taking a marker for a log file.
std::string LogFileInfo::sidecarPath(const std::string& name) const {
    return directoryOf(filePath_) + "/." + lastComponent(filePath_) + "." + name;
}

// An attribute that is missing or cannot be read leads on to the sidecar, so a marker kept there
// is found even where attributes work.
std::optional<std::string> LogFileInfo::attributeValue(const std::string& name) const {
    if (!refusesExtendedAttributes) {
        const std::string attribute = userAttributeName(name);
        for (;;) {
            // With no buffer getxattr returns just the size. The value may change before the
            // second call, so a larger one is asked for again and a shorter one is trimmed to the
            // length read.
            ssize_t size = getxattr(filePath_.c_str(), attribute.c_str(), nullptr, 0);
            if (size < 0) break;
            std::string value(std::size_t(size), '\0');
            ssize_t read = getxattr(filePath_.c_str(), attribute.c_str(), value.data(), value.size());
            if (read >= 0) {
                value.resize(std::size_t(read));
                return value;
            }
            if (errno != ERANGE) break;  // grown in between: ask again
        }
    }
    // A marker beside the file counts only while the file itself is there.
    if (access(filePath_.c_str(), F_OK) != 0) return std::nullopt;
    return readWholeFile(sidecarPath(name));
}

bool LogFileInfo::setAttributeValue(const std::string& name, const std::string& value, int* error) const {
    if (!refusesExtendedAttributes) {
        if (setxattr(filePath_.c_str(), userAttributeName(name).c_str(), value.data(), value.size(), 0) == 0) return true;
        if (!refused(errno)) {
            *error = errno;
            return false;
        }
    }
    // Without this check a sidecar would be created for a log file that does not exist.
    if (access(filePath_.c_str(), F_OK) != 0) {
        *error = errno;
        return false;
    }
    return writeWholeFile(sidecarPath(name), value, error);
}

// Clears both places, because attributeValue looks in both and a leftover in either would still
// count as set. A marker already absent (ENODATA, ENOENT) is no failure; if both removals fail,
// *error holds the sidecar's error.
bool LogFileInfo::removeAttribute(const std::string& name, int* error) const {
    bool removed = true;
    if (!refusesExtendedAttributes) {
        if (removexattr(filePath_.c_str(), userAttributeName(name).c_str()) != 0 && errno != ENODATA &&
            !refused(errno)) {
            *error = errno;
            removed = false;
        }
    }
    if (unlink(sidecarPath(name).c_str()) != 0 && errno != ENOENT) {
        *error = errno;
        removed = false;
    }
    return removed;
}
