/*
 * Writes formatted lines to one open descriptor and changes the file behind it by size or age.
 * logMessage opens the file lazily through currentLogFileHandle, which gets a file from
 * currentLogFileInfo and starts the age timer. The size is checked after each write, the age when
 * the timer fires, and each again when its setting changes. These checks end in rollLogFileNow,
 * which drops the descriptor, info and timer together so that the next message starts afresh.
 */
#include "webserver/logging/FileLogger.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/foundation/Clock.h"
#include "webserver/logging/LogFileFormatterDefault.h"
#include "webserver/logging/LogFileManagerDefault.h"

namespace {

// write may take only part of the bytes, so the loop goes on from where it stopped.
void writeAll(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a full disk or the like: the logger has nowhere to say so
        written += std::size_t(n);
    }
}

}  // namespace

FileLogger::FileLogger() : FileLogger(std::make_shared<LogFileManagerDefault>()) {}

FileLogger::FileLogger(LogFileManagerPtr logFileManager) : logFileManager_(std::move(logFileManager)) {
    // Assigned directly: setLogFormatter needs shared_from_this, which throws while no shared_ptr
    // owns the logger yet.
    formatter_ = std::make_shared<LogFileFormatterDefault>();
}

FileLogger::~FileLogger() {
    cancelRollingTimer();
    if (currentLogFileHandle_ >= 0) {
        fsync(currentLogFileHandle_);
        close(currentLogFileHandle_);
    }
}

std::uint64_t FileLogger::maximumFileSize() {
    return readSetting([this] { return maximumFileSize_; });
}

void FileLogger::setMaximumFileSize(std::uint64_t maximumFileSize) {
    changeSetting([this, maximumFileSize] {
        maximumFileSize_ = maximumFileSize;
        maybeRollLogFileDueToSize();
    });
}

double FileLogger::rollingFrequency() {
    return readSetting([this] { return rollingFrequency_; });
}

void FileLogger::setRollingFrequency(double rollingFrequency) {
    changeSetting([this, rollingFrequency] {
        rollingFrequency_ = rollingFrequency;
        maybeRollLogFileDueToAge();
    });
}

void FileLogger::rollLogFile() {
    changeSettingReentrant([this] { rollLogFileNow(); });
}

void FileLogger::logMessage(const LogMessagePtr& message) {
    std::optional<std::string> text = formatter_ ? formatter_->formatLogMessage(*message) : message->logMsg;
    // A message the formatter drops leaves here, before any file is opened or created for it.
    if (!text) return;
    if (text->empty() || text->back() != '\n') text->push_back('\n');
    const int fd = currentLogFileHandle();
    if (fd < 0) return;  // this message is lost; the next one tries again
    writeAll(fd, *text);
    maybeRollLogFileDueToSize();
}

void FileLogger::willRemoveLogger() { rollLogFileNow(); }

LogFileInfoPtr FileLogger::currentLogFileInfo() {
    if (currentLogFileInfo_) return currentLogFileInfo_;
    std::vector<LogFileInfoPtr> infos = logFileManager_->sortedLogFileInfos();
    // Only the first entry is looked at, so this relies on the manager listing the newest file
    // first.
    if (!infos.empty() && !infos.front()->isArchived()) {
        const LogFileInfoPtr& newest = infos.front();
        // Reaching a limit is enough: with a maximum of 1000, a file of 1000 bytes is archived and
        // one of 999 is reused.
        const bool full = (maximumFileSize_ > 0 && newest->fileSize() >= maximumFileSize_) ||
                          (rollingFrequency_ > 0 && newest->age() >= rollingFrequency_);
        if (!full) {
            currentLogFileInfo_ = newest;
            return currentLogFileInfo_;
        }
        newest->setIsArchived(true);
        logFileManager_->didArchiveLogFile(newest->filePath());
    }
    if (auto path = logFileManager_->createNewLogFile()) currentLogFileInfo_ = LogFileInfo::logFileWithPath(*path);
    return currentLogFileInfo_;
}

int FileLogger::currentLogFileHandle() {
    if (currentLogFileHandle_ >= 0) return currentLogFileHandle_;
    LogFileInfoPtr info = currentLogFileInfo();
    if (!info) return -1;
    // Without O_CREAT, a file deleted since it was listed makes open fail instead of coming back
    // empty.
    const int fd = open(info->filePath().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        // Gone or unwritable: the next message looks for a file afresh.
        currentLogFileInfo_.reset();
        return -1;
    }
    // At the end from the start, so a size check before the first write sees the real size.
    lseek(fd, 0, SEEK_END);
    // Held while the file is open: pruning spares a locked file.
    flock(fd, LOCK_SH | LOCK_NB);
    currentLogFileHandle_ = fd;
    scheduleTimerToRollLogFileDueToAge();
    return currentLogFileHandle_;
}

void FileLogger::maybeRollLogFileDueToSize() {
    if (maximumFileSize_ == 0) return;
    // With no file open the offset counts as 0, below any maximum that gets this far, so the
    // setter may call this before the first message.
    off_t offset = currentLogFileHandle_ >= 0 ? lseek(currentLogFileHandle_, 0, SEEK_CUR) : 0;
    if (offset >= 0 && std::uint64_t(offset) >= maximumFileSize_) rollLogFileNow();
}

// If the timer fires while the file is still too young, it is armed again for the time left. A
// frequency changed to 0 also takes the else branch, where the old timer is cancelled and none is
// made.
void FileLogger::maybeRollLogFileDueToAge() {
    if (rollingFrequency_ > 0 && currentLogFileInfo_ && currentLogFileInfo_->age() >= rollingFrequency_)
        rollLogFileNow();
    else
        scheduleTimerToRollLogFileDueToAge();
}

void FileLogger::scheduleTimerToRollLogFileDueToAge() {
    cancelRollingTimer();
    if (!currentLogFileInfo_ || rollingFrequency_ <= 0) return;
    auto created = currentLogFileInfo_->creationDate();
    if (!created) return;
    const double rollMoment = created->secondsSince1970 + rollingFrequency_;
    // A reused file made 20 hours ago, with a frequency of 24 hours, gets 4 hours (14400 seconds);
    // a moment already past gives 0.
    const double delay = std::max(0.0, rollMoment - Clock::now().secondsSince1970);
    rollingTimer_ = DispatchSource::timer(loggerQueue());
    // A strong reference here would form a cycle, the logger owning the timer and its handler
    // owning the logger.
    std::weak_ptr<AbstractLogger> weak = weak_from_this();
    rollingTimer_->setEventHandler([weak] {
        if (auto self = std::static_pointer_cast<FileLogger>(weak.lock())) self->maybeRollLogFileDueToAge();
    });
    rollingTimer_->setTimer(delay, DispatchTimeForever, 1e-9);
    rollingTimer_->resume();
}

void FileLogger::rollLogFileNow() {
    // A second roll in a row does nothing, since the first left the descriptor at -1.
    if (currentLogFileHandle_ < 0) return;
    fsync(currentLogFileHandle_);
    // Marked before the lock goes, so the file is never seen unlocked and open for writing.
    currentLogFileInfo_->setIsArchived(true);
    close(currentLogFileHandle_);
    currentLogFileHandle_ = -1;
    // The manager is told while the info is still held, since the path comes from it.
    logFileManager_->didRollAndArchiveLogFile(currentLogFileInfo_->filePath());
    currentLogFileInfo_.reset();
    cancelRollingTimer();
}

void FileLogger::cancelRollingTimer() {
    if (!rollingTimer_) return;
    rollingTimer_->cancel();
    rollingTimer_.reset();
}
