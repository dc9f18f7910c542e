#pragma once

// Owns a logs folder: names log files "log-XXXXXX.txt" (six upper-case hexadecimal digits),
// lists and sorts them, makes new ones and deletes the oldest archived ones past a limit.
// A file that a file logger is writing is never deleted, whatever its dates say.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webserver/logging/LogFileManager.h"

class LogFileManagerDefault : public LogFileManager, public std::enable_shared_from_this<LogFileManagerDefault> {
public:
    // The default folder: the caches folder's "Logs".
    LogFileManagerDefault();
    // Nullopt for the default folder.
    explicit LogFileManagerDefault(std::optional<std::string> logsDirectory);

    static std::string defaultLogsDirectory();
    // Made, with any missing parents, whenever it is asked for and missing.
    std::string logsDirectory() override;

    // "log-" and six upper-case hexadecimal digits; what follows is not examined.
    static bool isLogFile(std::string_view fileName);
    static std::string generateShortUUID();

    std::vector<std::string> unsortedLogFilePaths() override;
    std::vector<std::string> unsortedLogFileNames() override;
    std::vector<LogFileInfoPtr> unsortedLogFileInfos() override;
    std::vector<std::string> sortedLogFilePaths() override;
    std::vector<std::string> sortedLogFileNames() override;
    std::vector<LogFileInfoPtr> sortedLogFileInfos() override;

    // Makes the file, then prunes.
    std::optional<std::string> createNewLogFile() override;
    // Keeps the file being written and the newest maximumNumberOfLogFiles archived files (or
    // that many files in all when the newest one is archived). Failures are ignored.
    void deleteOldLogFiles();

    // Default 5. A change prunes on the logging queue.
    std::uint64_t maximumNumberOfLogFiles() override { return maximumNumberOfLogFiles_; }
    void setMaximumNumberOfLogFiles(std::uint64_t maximumNumberOfLogFiles) override;

private:
    std::string logsDirectory_;
    std::atomic<std::uint64_t> maximumNumberOfLogFiles_{5};  // set by callers anywhere, read on the logger's queue
};
