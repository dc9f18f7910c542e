#pragma once

// Base of the concrete loggers. Its state, the formatter included, belongs to its own serial
// queue, and the facade reaches that queue only from the logging queue. So a setting is read by
// going through the logging queue into the logger's queue, and changed by a block that takes
// the same road asynchronously, landing between two messages. Subclasses build their own
// accessors with readSetting, changeSetting and changeSettingReentrant, and read their fields
// directly in logMessage and other code that runs on their queue.
//
// Misuse raises NSInternalInconsistencyException instead of waiting for ever:
// - a strict accessor called on the logging queue: "Core architecture requirement failure";
// - one called on the logger's own queue: "MUST access ivar directly, NOT via self.* syntax."

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "webserver/logging/LogFormatter.h"
#include "webserver/logging/Logger.h"

class AbstractLogger : public Logger, public std::enable_shared_from_this<AbstractLogger> {
public:
    AbstractLogger() = default;

    // Does nothing; concrete loggers write the message.
    void logMessage(const LogMessagePtr& message) override {}
    LogFormatterPtr logFormatter() override;
    void setLogFormatter(LogFormatterPtr formatter) override;
    // A serial queue labelled with loggerName, made on first use.
    DispatchQueuePtr loggerQueue() override;
    // The class name; concrete loggers give their own.
    std::optional<std::string> loggerName() override;

    bool isOnGlobalLoggingQueue() const;
    bool isOnInternalLoggerQueue() const;

protected:
    // A strict getter: the value as it stands between two messages.
    template <class Read>
    auto readSetting(Read read) -> decltype(read()) {
        checkNotOnLoggingQueue();
        checkNotOnLoggerQueue();
        std::optional<decltype(read())> value;
        runOnLoggerQueueThroughLoggingQueue([&] { value.emplace(read()); });
        return std::move(*value);
    }
    // A strict setter.
    void changeSetting(std::function<void()> change);
    // A re-entrant setter: at once when already on the logger's queue.
    void changeSettingReentrant(std::function<void()> change);

    // Owned by the logger's queue.
    LogFormatterPtr formatter_;

private:
    void checkNotOnLoggingQueue() const;
    void checkNotOnLoggerQueue() const;
    void runOnLoggerQueueThroughLoggingQueue(const std::function<void()>& block);
    void postThroughLoggingQueue(std::function<void()> change);

    // The queue is named by the virtual loggerName, so it is made on first use rather than in
    // the constructor; that use may come from any thread (a setting's caller, the facade's
    // logging queue), hence once.
    std::once_flag queueOnce_;
    DispatchQueuePtr loggerQueue_;
};
