#pragma once

// Lets through only the messages whose context is on the whitelist; an empty whitelist
// lets through nothing. The text is left as it is. The list may be changed from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "webserver/logging/LogFormatter.h"
#include "webserver/logging/LoggingContextSet.h"

class ContextWhitelistFilterLogFormatter : public LogFormatter {
public:
    void addToWhitelist(std::int32_t loggingContext) { contextSet_.addToSet(loggingContext); }
    void removeFromWhitelist(std::int32_t loggingContext) { contextSet_.removeFromSet(loggingContext); }
    std::vector<std::int32_t> whitelist() const { return contextSet_.currentSet(); }
    bool isOnWhitelist(std::int32_t loggingContext) const { return contextSet_.isInSet(loggingContext); }

    std::optional<std::string> formatLogMessage(const LogMessage& message) override;

private:
    LoggingContextSet contextSet_;
};
