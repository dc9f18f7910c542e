#pragma once

// Drops the messages whose context is on the blacklist; an empty blacklist drops nothing.
// The text is left as it is. The list may be changed from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "webserver/logging/LogFormatter.h"
#include "webserver/logging/LoggingContextSet.h"

class ContextBlacklistFilterLogFormatter : public LogFormatter {
public:
    void addToBlacklist(std::int32_t loggingContext) { contextSet_.addToSet(loggingContext); }
    void removeFromBlacklist(std::int32_t loggingContext) { contextSet_.removeFromSet(loggingContext); }
    std::vector<std::int32_t> blacklist() const { return contextSet_.currentSet(); }
    bool isOnBlacklist(std::int32_t loggingContext) const { return contextSet_.isInSet(loggingContext); }

    std::optional<std::string> formatLogMessage(const LogMessage& message) override;

private:
    LoggingContextSet contextSet_;
};
