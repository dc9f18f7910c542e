#pragma once

// The formatter a file logger starts with: the message's time, two spaces, the text.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSDateFormatter.h"
#include "webserver/logging/LogFormatter.h"

class LogFileFormatterDefault : public LogFormatter {
public:
    // Times as "yyyy/MM/dd HH:mm:ss:SSS" in the device's locale and time zone.
    LogFileFormatterDefault();
    // Null for the default above.
    explicit LogFileFormatterDefault(std::shared_ptr<NSDateFormatter> dateFormatter);

    std::optional<std::string> formatLogMessage(const LogMessage& message) override;

private:
    std::shared_ptr<NSDateFormatter> dateFormatter_;
};
