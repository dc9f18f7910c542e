#pragma once

// One log record. Loggers and formatters read its fields directly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

class LogMessage;
using LogMessagePtr = std::shared_ptr<const LogMessage>;

// Bits of LogMessage::options: keep a copy of the file or function name instead of the
// caller's pointer (for names that do not live as long as the process).
inline constexpr std::int32_t LogMessageCopyFile = 1;
inline constexpr std::int32_t LogMessageCopyFunction = 2;

class LogMessage {
public:
    // Stamps the message with the time, the calling thread and the label of the queue it was
    // made on.
    LogMessage(std::string logMsg, std::int32_t level, std::int32_t flag, std::int32_t context, const char* file,
               const char* function, std::int32_t line, Value tag, std::int32_t options);
    // The file and function may point into the message itself.
    LogMessage(const LogMessage&) = delete;
    LogMessage& operator=(const LogMessage&) = delete;

    std::int32_t logLevel;
    std::int32_t logFlag;
    std::int32_t logContext;
    std::string logMsg;
    Date timestamp;
    const char* file;
    const char* function;
    std::int32_t lineNumber;
    std::uint32_t machThreadID;  // the system's id of the calling thread
    std::optional<std::string> queueLabel;  // absent when the queue has no label
    std::string threadName;
    Value tag;
    std::int32_t options;

    // The thread id in lower-case hexadecimal without prefix ("1a03").
    std::string threadID() const;
    // The base name of `file` (FileBaseName); nullopt without a file.
    std::optional<std::string_view> fileName() const;
    // `function` as text; nullopt without one.
    std::optional<std::string> methodName() const;

private:
    std::string fileCopy_;
    std::string functionCopy_;
};
