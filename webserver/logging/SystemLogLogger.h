#pragma once

// Hands each message to the system log (syslog) with a priority taken from its flag:
// error 2 (critical), warning 3 (error), info 4 (warning), anything else 5 (notice). The text
// is the message's, or its formatter's; a message the formatter drops sends nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "webserver/logging/AbstractLogger.h"

class SystemLogLogger;
using SystemLogLoggerPtr = std::shared_ptr<SystemLogLogger>;

class SystemLogLogger : public AbstractLogger {
public:
    // Where the lines go: a syslog priority and the text.
    using Sink = std::function<void(int priority, const std::string& text)>;

    // The process's system-log logger, writing through syslog(3).
    static const SystemLogLoggerPtr& sharedInstance();
    // A logger writing to another sink (tests, or a log service of the application's own).
    explicit SystemLogLogger(Sink sink);

    static int priorityForFlag(std::int32_t flag);

    void logMessage(const LogMessagePtr& message) override;
    std::optional<std::string> loggerName() override { return "app.logging.systemLogger"; }

private:
    Sink sink_;
};
