#pragma once

// One entry of the facade's list of loggers: the logger and the queue it is reached on.

#include <memory>

#include "platform/dispatch/DispatchQueue.h"
#include "webserver/logging/Logger.h"

class LoggerNode {
public:
    LoggerNode(LoggerPtr logger, DispatchQueuePtr loggerQueue)
        : logger(std::move(logger)), loggerQueue(std::move(loggerQueue)) {}

    LoggerPtr logger;
    DispatchQueuePtr loggerQueue;
};
