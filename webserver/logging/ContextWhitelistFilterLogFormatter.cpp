/*
 * Answers nullopt for a context not listed, so FileLogger writes no line.
 */
#include "webserver/logging/ContextWhitelistFilterLogFormatter.h"

std::optional<std::string> ContextWhitelistFilterLogFormatter::formatLogMessage(const LogMessage& message) {
    if (contextSet_.isInSet(message.logContext)) return message.logMsg;
    return std::nullopt;
}
