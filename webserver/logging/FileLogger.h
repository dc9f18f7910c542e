#pragma once

// Appends each message as one line of UTF-8 text to the current file of a logs folder, and
// rolls to a new file when the current one reaches a size or an age. The folder belongs to a
// LogFileManager, which names, lists, makes and prunes the files. Starts with a
// LogFileFormatterDefault as its formatter.
//
// A file is current from its first write until a roll, and once archived it is never written
// again. On start the newest file of the folder is taken up again unless it is archived or
// full. While a file is open the logger holds a shared lock on it, which tells the pruning of
// any manager that the file is being written.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/DispatchSource.h"
#include "webserver/logging/AbstractLogger.h"
#include "webserver/logging/LogFileInfo.h"
#include "webserver/logging/LogFileManager.h"

class FileLogger : public AbstractLogger {
public:
    // With a LogFileManagerDefault on the default folder.
    FileLogger();
    explicit FileLogger(LogFileManagerPtr logFileManager);
    // Closes the open file (without archiving it) and stops the age timer.
    ~FileLogger() override;

    // Bytes; default 1 MiB; 0 turns rolling by size off. A change checks the size at once.
    std::uint64_t maximumFileSize();
    void setMaximumFileSize(std::uint64_t maximumFileSize);
    // Seconds; default 24 hours; 0 or less turns rolling by age off. A change checks the age.
    double rollingFrequency();
    void setRollingFrequency(double rollingFrequency);

    // Archives the current file now; the next message starts a new one. Nothing happens
    // before the first message.
    void rollLogFile();

    const LogFileManagerPtr& logFileManager() const { return logFileManager_; }

    void logMessage(const LogMessagePtr& message) override;
    // Archives the current file.
    void willRemoveLogger() override;
    std::optional<std::string> loggerName() override { return "app.logging.fileLogger"; }

    // On the logger's queue only.
    // The file being written, reusing the folder's newest one when it may be, else a new file.
    LogFileInfoPtr currentLogFileInfo();
    // The open descriptor of that file; -1 when it could not be opened.
    int currentLogFileHandle();
    void maybeRollLogFileDueToSize();
    void maybeRollLogFileDueToAge();
    void scheduleTimerToRollLogFileDueToAge();
    void rollLogFileNow();

private:
    void cancelRollingTimer();

    const LogFileManagerPtr logFileManager_;
    // Owned by the logger's queue.
    LogFileInfoPtr currentLogFileInfo_;
    int currentLogFileHandle_ = -1;
    DispatchSourcePtr rollingTimer_;
    std::uint64_t maximumFileSize_ = 1024 * 1024;
    double rollingFrequency_ = 24 * 60 * 60;
};
