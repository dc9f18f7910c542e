/*
 * Captures a log call as a record on the calling thread, so the thread id, thread name and queue
 * label are those of the caller and not of the queue that later writes the message. The accessors
 * derive text from the stored fields on each call.
 */
#include "webserver/logging/LogMessage.h"

#include <cstdio>

#include <pthread.h>
#include <unistd.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Clock.h"
#include "webserver/logging/FileBaseName.h"

LogMessage::LogMessage(std::string logMsg, std::int32_t level, std::int32_t flag, std::int32_t context,
                       const char* file, const char* function, std::int32_t line, Value tag, std::int32_t options)
    : logLevel(level),
      logFlag(flag),
      logContext(context),
      logMsg(std::move(logMsg)),
      timestamp(Clock::now()),
      file(file),
      function(function),
      lineNumber(line),
      machThreadID(std::uint32_t(gettid())),
      tag(std::move(tag)),
      options(options) {
    // The parameter hides the field, so the field is redirected through this-> to the copy. The
    // object cannot be copied, which keeps that pointer valid.
    if ((options & LogMessageCopyFile) && file) {
        fileCopy_ = file;
        this->file = fileCopy_.c_str();
    }
    if ((options & LogMessageCopyFunction) && function) {
        functionCopy_ = function;
        this->function = functionCopy_.c_str();
    }
    std::string label = DispatchQueue::currentLabel();
    if (!label.empty()) queueLabel = std::move(label);
    char name[64] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) == 0) threadName = name;
}

std::string LogMessage::threadID() const {
    char text[16];
    // A 32-bit id needs at most 8 digits, so 16 bytes suffice: 6659 gives "1a03".
    std::snprintf(text, sizeof text, "%x", machThreadID);
    return text;
}

std::optional<std::string_view> LogMessage::fileName() const { return FileBaseName(file); }

std::optional<std::string> LogMessage::methodName() const {
    if (!function) return std::nullopt;
    return std::string(function);
}
