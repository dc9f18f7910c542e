/*
 * Carries reads and changes of a logger's state onto its serial queue by way of the global logging
 * queue. A read blocks through two nested syncs and a change travels as two chained asyncs, so a
 * getter called after a setter on the same thread sees the new value. Markers set on the queues
 * tell the code where it is running, and the checks built on them raise before a sync that would
 * wait for itself.
 */
#include "webserver/logging/AbstractLogger.h"

#include "platform/foundation/NSException.h"
#include "platform/foundation/Object.h"
#include "webserver/logging/Log.h"

LogFormatterPtr AbstractLogger::logFormatter() {
    return readSetting([this] { return formatter_; });
}

void AbstractLogger::setLogFormatter(LogFormatterPtr formatter) {
    changeSetting([this, formatter = std::move(formatter)] {
        // Setting the same formatter again skips both callbacks, so a formatter that counts its
        // loggers keeps the right count.
        if (formatter == formatter_) return;
        if (formatter_) formatter_->willRemoveFromLogger(*this);
        formatter_ = formatter;
        if (formatter_) formatter_->didAddToLogger(*this);
    });
}

DispatchQueuePtr AbstractLogger::loggerQueue() {
    std::call_once(queueOnce_, [this] {
        loggerQueue_ = DispatchQueue::serial(loggerName().value_or(""));
        // Marks the queue as this logger's; the logger is the key, and the value does not own it.
        loggerQueue_->setSpecific(this, std::shared_ptr<void>(std::shared_ptr<void>(), this));
    });
    return loggerQueue_;
}

std::optional<std::string> AbstractLogger::loggerName() { return Object::classNameOfType(typeid(*this)); }

bool AbstractLogger::isOnGlobalLoggingQueue() const {
    return DispatchQueue::getSpecific(Log::loggingQueueKey()) != nullptr;
}

bool AbstractLogger::isOnInternalLoggerQueue() const { return DispatchQueue::getSpecific(this) != nullptr; }

void AbstractLogger::checkNotOnLoggingQueue() const {
    if (isOnGlobalLoggingQueue())
        NSException::raise(NSInternalInconsistencyException, "Core architecture requirement failure");
}

void AbstractLogger::checkNotOnLoggerQueue() const {
    if (isOnInternalLoggerQueue())
        NSException::raise(NSInternalInconsistencyException, "MUST access ivar directly, NOT via self.* syntax.");
}

void AbstractLogger::runOnLoggerQueueThroughLoggingQueue(const std::function<void()>& block) {
    DispatchQueuePtr queue = loggerQueue();
    Log::loggingQueue()->sync([&] { queue->sync(block); });
}

void AbstractLogger::postThroughLoggingQueue(std::function<void()> change) {
    // The change holds the logger until it has landed.
    Log::loggingQueue()->async([queue = loggerQueue(), self = shared_from_this(), change = std::move(change)] {
        queue->async([self, change] { change(); });
    });
}

void AbstractLogger::changeSetting(std::function<void()> change) {
    checkNotOnLoggingQueue();
    checkNotOnLoggerQueue();
    postThroughLoggingQueue(std::move(change));
}

void AbstractLogger::changeSettingReentrant(std::function<void()> change) {
    // Already on the queue that owns the state, so the change has landed when this returns; from
    // elsewhere it is only posted.
    if (isOnInternalLoggerQueue()) {
        change();
        return;
    }
    checkNotOnLoggingQueue();
    postThroughLoggingQueue(std::move(change));
}
