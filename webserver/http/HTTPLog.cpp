/*
 * Filters the web server's messages by level, passes them to the logging facade under one context,
 * and can route them back to a single handler. The public functions go through log();
 * HTTPLogHandlerLogger receives messages from the facade, picks out this context and turns flags
 * into an HTTPLogLevel.
 */
#include "webserver/http/HTTPLog.h"

#include "webserver/logging/AbstractLogger.h"
#include "webserver/logging/Log.h"

namespace {

// The level of the web server's files: errors and warnings; the server's own file adds
// information.
constexpr int httpLogLevel = LogLevelWarning;
constexpr int httpServerLogLevel = LogLevelInfo;

class HTTPLogHandlerLogger final : public AbstractLogger {
public:
    explicit HTTPLogHandlerLogger(HTTPLogHandler handler) : handler_(std::move(handler)) {}

    void logMessage(const LogMessagePtr& message) override {
        if (message->logContext != HTTPLogContext) return;
        // Error is tested first, so a message with several flags takes the gravest level.
        const HTTPLogLevel level = (message->logFlag & LogFlagError)     ? HTTPLogLevel::Error
                                   : (message->logFlag & LogFlagWarning) ? HTTPLogLevel::Warning
                                                                         : HTTPLogLevel::Info;
        handler_(level, message->logContext, message->logMsg);
    }

    std::optional<std::string> loggerName() override { return "app.logging.httpLogHandler"; }

private:
    const HTTPLogHandler handler_;
};

// Set on the main thread only; the logger it holds is handed to the logging queue.
std::shared_ptr<HTTPLogHandlerLogger> installed;

void log(bool asynchronous, int level, int flag, const std::string& message, const HTTPLogLocation& where) {
    if (!(level & flag)) return;
    // The text travels as the argument of "%@", so a percent sign in a path is not read as a
    // format.
    Log::log(asynchronous, level, flag, HTTPLogContext, where.fileName, where.functionName, std::int32_t(where.line),
             Value(), "%@", message);
}

}  // namespace

void setHTTPLogHandler(HTTPLogHandler handler) {
    // The old logger is removed before the pointer is overwritten, since that pointer identifies
    // it; the flush at the end drains asynchronous messages still queued.
    if (installed) Log::removeLogger(installed);
    installed = handler ? std::make_shared<HTTPLogHandlerLogger>(std::move(handler)) : nullptr;
    if (installed) Log::addLogger(installed);
    Log::flushLog();
}

void HTTPLogError(const std::string& message, HTTPLogLocation where) {
    log(false, httpLogLevel, LogFlagError, message, where);
}

void HTTPLogWarn(const std::string& message, HTTPLogLocation where) {
    log(true, httpLogLevel, LogFlagWarning, message, where);
}

void HTTPLogInfo(const std::string& message, HTTPLogLocation where) {
    // Under httpLogLevel the information flag would be masked out, hence the server's own level.
    log(true, httpServerLogLevel, LogFlagInfo, message, where);
}

std::string asASCII(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::uint8_t c : bytes) text += c < 0x80 ? static_cast<char>(c) : '?';
    return text;
}
