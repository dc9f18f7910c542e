#pragma once

// What one log file is: its path and, read from the file system on first use and cached, its
// name, attributes, dates and size. Two markers live on the file itself and are never cached:
// whether it is archived (closed for writing for good) and, where the file system keeps no
// birth time, the creation time stored when the file was first seen.
//
// Markers are "user." extended attributes. Where the file system refuses them (tmpfs on older
// kernels, some overlay mounts) each marker is a hidden sidecar file beside the log file,
// ".<file name>.<attribute name>", which moves and goes with it.
//
// Not shared between threads.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/Value.h"

class LogFileInfo;
using LogFileInfoPtr = std::shared_ptr<LogFileInfo>;

// The marker of an archived file.
inline constexpr const char* LogFileArchivedAttributeName = "app.log.archived";
// The stored creation time, where the file system keeps no birth time.
inline constexpr const char* LogFileCreationAttributeName = "app.log.created";

class LogFileInfo {
public:
    static LogFileInfoPtr logFileWithPath(std::string filePath);
    explicit LogFileInfo(std::string filePath);

    const std::string& filePath() const { return filePath_; }
    const std::string& fileName();
    // Unset while the file system cannot tell (asked again next time).
    const std::optional<NSFileAttributes>& fileAttributes();
    // The birth time where the file system reports one, else the stored creation time (stored
    // the first time it is asked for when the file has none), so it never moves while the file
    // lives. Unset when the file cannot be examined.
    std::optional<Date> creationDate();
    std::optional<Date> modificationDate();
    // 0 counts as not yet read: an empty file's size is read again each time.
    std::uint64_t fileSize();
    // Seconds since the creation date (positive for a past date); 0 without one.
    double age();

    bool isArchived() const;
    void setIsArchived(bool archived);
    // Whether a file logger, of this process or another, has the file open for writing: a
    // writer holds a shared lock (flock) on it for as long as it is open.
    bool isBeingWritten() const;

    // Forgets the cached name, attributes and dates (not the size).
    void reset();
    // Moves the file (and its markers) to another name in the same folder. When the move fails
    // the file and this record stay where they were.
    void renameFile(const std::string& newFileName);

    // Deletes the file and the markers kept beside it.
    bool removeFile();

    bool hasExtendedAttributeWithName(const std::string& name) const;
    void addExtendedAttributeWithName(const std::string& name);
    void removeExtendedAttributeWithName(const std::string& name);

    // Same path.
    bool isEqual(const LogFileInfo& other) const { return filePath_ == other.filePath_; }
    // -1 when this file's date is later (it sorts first), 1 when earlier, 0 when equal. A
    // missing date counts as the earliest.
    int reverseCompareByCreationDate(LogFileInfo& other);
    int reverseCompareByModificationDate(LogFileInfo& other);

    std::string description();

    // Makes every file look as on a file system without extended attributes or birth times,
    // so the fallbacks can be tested on any machine.
    static void setFileSystemRefusesExtendedAttributesForTesting(bool refuses);
    static void setFileSystemHidesBirthTimeForTesting(bool hides);

private:
    std::optional<std::string> attributeValue(const std::string& name) const;
    bool setAttributeValue(const std::string& name, const std::string& value, int* error) const;
    // True when gone or never there.
    bool removeAttribute(const std::string& name, int* error) const;
    std::string sidecarPath(const std::string& name) const;

    std::string filePath_;
    std::optional<std::string> fileName_;
    std::optional<NSFileAttributes> fileAttributes_;
    std::optional<Date> creationDate_;
    std::optional<Date> modificationDate_;
    std::uint64_t fileSize_ = 0;
};
