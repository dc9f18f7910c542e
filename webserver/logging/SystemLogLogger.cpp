/*
 * Sends each message, as its formatter or its own text gives it, to a sink together with a syslog
 * priority. The shared logger's sink is syslog itself.
 */
#include "webserver/logging/SystemLogLogger.h"

#include <syslog.h>

#include "webserver/logging/Log.h"

const SystemLogLoggerPtr& SystemLogLogger::sharedInstance() {
    static const SystemLogLoggerPtr* shared = [] {
        // No identity of our own: syslog takes the program's name.
        openlog(nullptr, 0, LOG_USER);
        // The "%s" keeps percent signs in a message from being read as format directives.
        return new SystemLogLoggerPtr(std::make_shared<SystemLogLogger>(
            [](int priority, const std::string& text) { syslog(priority, "%s", text.c_str()); }));
    }();
    return *shared;
}

SystemLogLogger::SystemLogLogger(Sink sink) : sink_(std::move(sink)) {}

int SystemLogLogger::priorityForFlag(std::int32_t flag) {
    // Compares the whole flag value, not single bits, so a combination of flags gets the default
    // priority.
    switch (flag) {
        case LogFlagError: return LOG_CRIT;
        case LogFlagWarning: return LOG_ERR;
        case LogFlagInfo: return LOG_WARNING;
        default: return LOG_NOTICE;
    }
}

void SystemLogLogger::logMessage(const LogMessagePtr& message) {
    std::optional<std::string> text = formatter_ ? formatter_->formatLogMessage(*message) : message->logMsg;
    if (!text) return;
    sink_(priorityForFlag(message->logFlag), *text);
}
