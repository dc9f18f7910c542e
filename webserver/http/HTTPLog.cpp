#include "webserver/http/HTTPLog.h"

#include <mutex>

namespace {

// Guards the handler: connections log from their own queues.
std::mutex& handlerMutex() {
    static std::mutex mutex;
    return mutex;
}

HTTPLogHandler& handler() {
    static HTTPLogHandler installed;
    return installed;
}

void log(HTTPLogLevel level, const std::string& message) {
    HTTPLogHandler current;
    {
        std::lock_guard lock(handlerMutex());
        current = handler();
    }
    if (current) current(level, HTTPLogContext, message);
}

}  // namespace

void setHTTPLogHandler(HTTPLogHandler newHandler) {
    std::lock_guard lock(handlerMutex());
    handler() = std::move(newHandler);
}

void HTTPLogError(const std::string& message) { log(HTTPLogLevel::Error, message); }

void HTTPLogWarn(const std::string& message) { log(HTTPLogLevel::Warning, message); }
