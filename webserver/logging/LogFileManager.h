#pragma once

// What a file logger asks of the owner of its logs folder: the log files there, oldest last,
// and a new file when one is needed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "webserver/logging/LogFileInfo.h"

class LogFileManager;
using LogFileManagerPtr = std::shared_ptr<LogFileManager>;

class LogFileManager {
public:
    virtual ~LogFileManager() = default;

    virtual std::string logsDirectory() = 0;

    virtual std::vector<std::string> unsortedLogFilePaths() = 0;
    virtual std::vector<std::string> unsortedLogFileNames() = 0;
    virtual std::vector<LogFileInfoPtr> unsortedLogFileInfos() = 0;
    // Newest creation date first.
    virtual std::vector<std::string> sortedLogFilePaths() = 0;
    virtual std::vector<std::string> sortedLogFileNames() = 0;
    virtual std::vector<LogFileInfoPtr> sortedLogFileInfos() = 0;

    // The path of a new, empty log file; nullopt when none could be made.
    virtual std::optional<std::string> createNewLogFile() = 0;

    // How many archived files to keep; 0 keeps them all.
    virtual std::uint64_t maximumNumberOfLogFiles() = 0;
    virtual void setMaximumNumberOfLogFiles(std::uint64_t maximumNumberOfLogFiles) = 0;

    // Optional. A file found full when the logger started was archived, or the logger rolled
    // and archived the file it was writing.
    virtual void didArchiveLogFile(const std::string& logFilePath) {}
    virtual void didRollAndArchiveLogFile(const std::string& logFilePath) {}
};
