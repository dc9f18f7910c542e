/*
 * Answers nullopt for a listed context, which makes FileLogger skip the message.
 */
#include "webserver/logging/ContextBlacklistFilterLogFormatter.h"

std::optional<std::string> ContextBlacklistFilterLogFormatter::formatLogMessage(const LogMessage& message) {
    if (!contextSet_.isInSet(message.logContext)) return message.logMsg;
    return std::nullopt;
}
