#pragma once

// Turns a message into the text a logger writes, or suppresses it for that logger.

#include <memory>
#include <optional>
#include <string>

#include "webserver/logging/LogMessage.h"

class Logger;

class LogFormatter {
public:
    virtual ~LogFormatter() = default;

    // The text to write; nullopt drops the message for this logger.
    virtual std::optional<std::string> formatLogMessage(const LogMessage& message) = 0;

    // Optional. Called on the logger's queue when the formatter is set on a logger and when it
    // is replaced.
    virtual void didAddToLogger(Logger& logger) {}
    virtual void willRemoveFromLogger(Logger& logger) {}
};
