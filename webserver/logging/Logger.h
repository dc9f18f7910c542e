#pragma once

// What the logging facade hands messages to. Every call reaches a logger on its own serial
// queue (loggerQueue, else one the facade makes for it), one message after another.

#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/DispatchQueue.h"
#include "webserver/logging/LogMessage.h"

class LogFormatter;
using LogFormatterPtr = std::shared_ptr<LogFormatter>;

class Logger;
using LoggerPtr = std::shared_ptr<Logger>;

class Logger {
public:
    virtual ~Logger() = default;

    virtual void logMessage(const LogMessagePtr& message) = 0;
    virtual LogFormatterPtr logFormatter() = 0;
    virtual void setLogFormatter(LogFormatterPtr formatter) = 0;

    // Optional. Called on the logger's queue once it is added, before it is removed, and when
    // the log is flushed.
    virtual void didAddLogger() {}
    virtual void willRemoveLogger() {}
    virtual void flush() {}
    // The queue the logger wants to be called on; null lets the facade make one, labelled with
    // loggerName when there is one.
    virtual DispatchQueuePtr loggerQueue() { return nullptr; }
    virtual std::optional<std::string> loggerName() { return std::nullopt; }
};
