#include "webserver/logging/Log.h"

#include <algorithm>
#include <thread>

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/dispatch/UncaughtException.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/StringFormat.h"
#include "webserver/logging/LoggerNode.h"

namespace {

constexpr long maximumQueuedMessages = 1000;

// Marks the logging queue; the value is the key itself.
const char loggingQueueIdentity = 0;

// Made once, on first use, and kept for the life of the process: other threads may log while
// it exits.
struct Facade {
    Facade() : queue(DispatchQueue::serial("app.logging")), semaphore(maximumQueuedMessages) {
        loggers.reserve(4);
        queue->setSpecific(&loggingQueueIdentity,
                           std::shared_ptr<void>(std::shared_ptr<void>(), const_cast<char*>(&loggingQueueIdentity)));
        processors = std::max(1u, std::thread::hardware_concurrency());
        NSNotificationCenter::defaultCenter().addObserverForName(
            "UIApplicationWillTerminateNotification", nullptr,
            [](const NSNotification& notification) { Log::applicationWillTerminate(notification); });
    }

    std::vector<LoggerNode> loggers;  // touched only on the logging queue
    DispatchQueuePtr queue;
    DispatchGroup group;
    DispatchSemaphore semaphore;
    unsigned processors = 1;
};

Facade& facade() {
    static Facade* shared = new Facade();
    return *shared;
}

// Classes with a log level of their own, known by their names.
struct EnrolledClass {
    Class<> cls;
    std::function<std::int32_t()> logLevel;
    std::function<void(std::int32_t)> setLogLevel;
};

// Enrolled and asked on the main thread only (a static initialiser runs there too).
std::vector<EnrolledClass>& enrolledClasses() {
    static auto* classes = new std::vector<EnrolledClass>();
    return *classes;
}

// Gives the slot of one message back however its delivery ends.
struct ReleaseSlot {
    ~ReleaseSlot() { facade().semaphore.signal(); }
};

}  // namespace

DispatchQueuePtr Log::loggingQueue() { return facade().queue; }

const void* Log::loggingQueueKey() { return &loggingQueueIdentity; }

void Log::addLogger(const LoggerPtr& logger) {
    if (!logger) return;
    facade().queue->async([logger] { lt_addLogger(logger); });
}

void Log::removeLogger(const LoggerPtr& logger) {
    if (!logger) return;
    facade().queue->async([logger] { lt_removeLogger(logger); });
}

void Log::removeAllLoggers() {
    facade().queue->async([] { lt_removeAllLoggers(); });
}

void Log::log(bool asynchronous, std::int32_t level, std::int32_t flag, std::int32_t context, const char* file,
              const char* function, std::int32_t line, Value tag, const char* format,
              const std::vector<Value>& arguments) {
    if (!format) return;
    auto message = std::make_shared<const LogMessage>(stringWithFormat(format, arguments), level, flag, context, file,
                                                      function, line, std::move(tag), 0);
    queueLogMessage(std::move(message), asynchronous);
}

void Log::queueLogMessage(LogMessagePtr message, bool asynchronously) {
    Facade& shared = facade();
    shared.semaphore.wait();
    if (asynchronously) {
        shared.queue->async([message = std::move(message)] { lt_log(message); });
        return;
    }
    try {
        shared.queue->sync([&message] { lt_log(message); });
    } catch (...) {
        // Refused before it ran (a synchronous log from the logging queue itself, which would
        // wait for itself): the slot it took is still ours to give back.
        shared.semaphore.signal();
        throw;
    }
}

void Log::flushLog() {
    facade().queue->sync([] { lt_flush(); });
}

void Log::applicationWillTerminate(const NSNotification&) { flushLog(); }

void Log::lt_addLogger(const LoggerPtr& logger) {
    DispatchQueuePtr queue = logger->loggerQueue();
    if (!queue) queue = DispatchQueue::serial(logger->loggerName().value_or(""));
    facade().loggers.emplace_back(logger, queue);
    queue->async([logger] { logger->didAddLogger(); });
}

void Log::lt_removeLogger(const LoggerPtr& logger) {
    auto& loggers = facade().loggers;
    auto node = std::find_if(loggers.begin(), loggers.end(), [&](const LoggerNode& n) { return n.logger == logger; });
    if (node == loggers.end()) return;
    node->loggerQueue->async([logger] { logger->willRemoveLogger(); });
    loggers.erase(node);
}

void Log::lt_removeAllLoggers() {
    auto& loggers = facade().loggers;
    for (const LoggerNode& node : loggers) node.loggerQueue->async([logger = node.logger] { logger->willRemoveLogger(); });
    loggers.clear();
}

void Log::lt_log(const LogMessagePtr& message) {
    Facade& shared = facade();
    ReleaseSlot release;
    if (shared.processors > 1) {
        // The loggers of one message run side by side; the next message waits for all of them.
        for (const LoggerNode& node : shared.loggers)
            shared.group.async(node.loggerQueue, [logger = node.logger, message] { logger->logMessage(message); });
        shared.group.wait();
    } else {
        for (const LoggerNode& node : shared.loggers)
            node.loggerQueue->sync([&] { performCallout([&] { node.logger->logMessage(message); }); });
    }
}

void Log::lt_flush() {
    Facade& shared = facade();
    for (const LoggerNode& node : shared.loggers)
        shared.group.async(node.loggerQueue, [logger = node.logger] { logger->flush(); });
    shared.group.wait();
}

bool Log::enrolClass(Class<> cls, std::function<std::int32_t()> logLevel,
                     std::function<void(std::int32_t)> setLogLevel) {
    auto& classes = enrolledClasses();
    auto known = std::find_if(classes.begin(), classes.end(), [&](const EnrolledClass& c) { return c.cls == cls; });
    if (known != classes.end())
        *known = EnrolledClass{std::move(cls), std::move(logLevel), std::move(setLogLevel)};
    else
        classes.push_back(EnrolledClass{std::move(cls), std::move(logLevel), std::move(setLogLevel)});
    return true;
}

namespace {

// The enrolled class of that name, copied out: its level's getter or setter may enrol another.
std::optional<EnrolledClass> enrolledClass(std::string_view name) {
    for (const EnrolledClass& c : enrolledClasses())
        if (c.cls.name() == name) return c;
    return std::nullopt;
}

}  // namespace

bool Log::isRegisteredClass(std::string_view name) { return enrolledClass(name).has_value(); }

std::vector<Class<>> Log::registeredClasses() {
    std::vector<Class<>> classes;
    for (const EnrolledClass& c : enrolledClasses()) classes.push_back(c.cls);
    return classes;
}

std::vector<std::string> Log::registeredClassNames() {
    std::vector<std::string> names;
    for (const EnrolledClass& c : enrolledClasses()) names.push_back(c.cls.name());
    return names;
}

std::int32_t Log::logLevelForClassWithName(std::string_view name) {
    auto found = enrolledClass(name);
    return found ? found->logLevel() : -1;
}

void Log::setLogLevel(std::int32_t level, std::string_view forClassWithName) {
    if (auto found = enrolledClass(forClassWithName)) found->setLogLevel(level);
}
