/*
 * Renders a log message as one piece of text using a date formatter that the constructor
 * guarantees: a null argument is replaced there, so formatLogMessage can dereference it unchecked.
 */
#include "webserver/logging/LogFileFormatterDefault.h"

LogFileFormatterDefault::LogFileFormatterDefault() : LogFileFormatterDefault(nullptr) {}

LogFileFormatterDefault::LogFileFormatterDefault(std::shared_ptr<NSDateFormatter> dateFormatter)
    : dateFormatter_(std::move(dateFormatter)) {
    if (!dateFormatter_) {
        dateFormatter_ = std::make_shared<NSDateFormatter>();
        dateFormatter_->setDateFormat("yyyy/MM/dd HH:mm:ss:SSS");
    }
}

std::optional<std::string> LogFileFormatterDefault::formatLogMessage(const LogMessage& message) {
    return dateFormatter_->stringFromDate(message.timestamp) + "  " + message.logMsg;
}
