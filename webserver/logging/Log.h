#pragma once

// The logging facade. Any thread may log; each call becomes one LogMessage, and the messages
// go, one after another in the order they arrived, from one serial queue ("app.logging") to
// every registered logger, each on its own queue. The facade filters nothing: level, flag and
// context travel in the message for loggers and formatters to act on. At most 1000 messages
// wait to be delivered; past that an asynchronous caller waits for room.
//
// A call site passes its file's level and the message's flag; LOG_MAYBE makes no call at all
// when the flag is not in the level:
//
//     LOG_MAYBE(true, LogLevelWarning, LogFlagWarning, 80, "%@[%p]: %@", name, object, text);

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Class.h"
#include "platform/foundation/Value.h"
#include "webserver/logging/LogMessage.h"
#include "webserver/logging/Logger.h"

struct NSNotification;

inline constexpr std::int32_t LogFlagError = 1;
inline constexpr std::int32_t LogFlagWarning = 2;
inline constexpr std::int32_t LogFlagInfo = 4;
inline constexpr std::int32_t LogFlagVerbose = 8;

inline constexpr std::int32_t LogLevelOff = 0;
inline constexpr std::int32_t LogLevelError = LogFlagError;
inline constexpr std::int32_t LogLevelWarning = LogLevelError | LogFlagWarning;
inline constexpr std::int32_t LogLevelInfo = LogLevelWarning | LogFlagInfo;
inline constexpr std::int32_t LogLevelVerbose = LogLevelInfo | LogFlagVerbose;

#define LOG_MAYBE(asynchronous, level, flag, context, format, ...)                                            \
    do {                                                                                                       \
        if ((level) & (flag))                                                                                  \
            ::Log::log((asynchronous), (level), (flag), (context), __FILE__, __func__, __LINE__, ::Value(),    \
                       (format)__VA_OPT__(, ) __VA_ARGS__);                                                    \
    } while (0)

class Log {
public:
    Log() = delete;

    static DispatchQueuePtr loggingQueue();

    // Take effect on the logging queue, after every message queued before them. A logger added
    // twice gets every message twice; removing it removes its first entry. Null is ignored.
    static void addLogger(const LoggerPtr& logger);
    static void removeLogger(const LoggerPtr& logger);
    static void removeAllLoggers();

    // Formats the message as stringWithFormat does ("%@" is an argument's description) and
    // queues it. A synchronous call returns once every logger has handled the message. A null
    // format logs nothing. The file and function are kept as pointers: pass literals
    // (__FILE__, __func__).
    template <class... Arguments>
    static void log(bool asynchronous, std::int32_t level, std::int32_t flag, std::int32_t context, const char* file,
                    const char* function, std::int32_t line, Value tag, const char* format,
                    const Arguments&... arguments) {
        static_assert(((!std::is_pointer_v<std::decay_t<Arguments>> ||
                        std::is_same_v<std::remove_cv_t<std::remove_pointer_t<std::decay_t<Arguments>>>, char>) &&
                       ...),
                      "a raw pointer would be logged as a boolean: pass an Object or a text");
        log(asynchronous, level, flag, context, file, function, line, std::move(tag), format,
            std::vector<Value>{Value(arguments)...});
    }
    static void log(bool asynchronous, std::int32_t level, std::int32_t flag, std::int32_t context, const char* file,
                    const char* function, std::int32_t line, Value tag, const char* format,
                    const std::vector<Value>& arguments);
    static void queueLogMessage(LogMessagePtr message, bool asynchronously);

    // Returns once every message logged before it has been delivered and every logger has
    // flushed.
    static void flushLog();
    static void applicationWillTerminate(const NSNotification& notification);

    // Classes with a log level of their own: they declare static logLevel() and
    // setLogLevel(int), and enrol once (usually from a static initialiser), under their C++
    // name unless given another. There is no list of a program's classes to search: a class
    // that has not enrolled is not registered, whatever it declares. The facade only reads
    // and sets those levels for whoever asks; a class not enrolled answers -1 and keeps its
    // level. Enrolled and asked on the main thread (where static initialisers run too).
    template <class T>
        requires requires(std::int32_t level) {
            { T::logLevel() } -> std::convertible_to<std::int32_t>;
            T::setLogLevel(level);
        }
    static bool enrolClass(std::string name = {}) {
        Class<> named;
        if constexpr (std::is_base_of_v<Object, T>) named = Class<>::of<T>(std::move(name));
        else named = Class<>::named(name.empty() ? Object::classNameOfType(typeid(T)) : std::move(name));
        return enrolClass(std::move(named), [] { return std::int32_t(T::logLevel()); },
                          [](std::int32_t level) { T::setLogLevel(level); });
    }
    static bool isRegisteredClass(std::string_view name);
    template <class T>
    static bool isRegisteredClass(const Class<T>& cls) {
        return cls && isRegisteredClass(cls.name());
    }
    // The enrolled classes, in the order they enrolled.
    static std::vector<Class<>> registeredClasses();
    static std::vector<std::string> registeredClassNames();
    template <class T>
    static std::int32_t logLevelForClass(const Class<T>& cls) {
        return cls ? logLevelForClassWithName(cls.name()) : -1;
    }
    static std::int32_t logLevelForClassWithName(std::string_view name);
    template <class T>
    static void setLogLevel(std::int32_t level, const Class<T>& forClass) {
        if (forClass) setLogLevel(level, std::string_view(forClass.name()));
    }
    static void setLogLevel(std::int32_t level, std::string_view forClassWithName);

    // Run on the logging queue only.
    static void lt_addLogger(const LoggerPtr& logger);
    static void lt_removeLogger(const LoggerPtr& logger);
    static void lt_removeAllLoggers();
    static void lt_log(const LogMessagePtr& message);
    static void lt_flush();

    // The key of the value that marks the logging queue (DispatchQueue::getSpecific).
    static const void* loggingQueueKey();

private:
    static bool enrolClass(Class<> cls, std::function<std::int32_t()> logLevel,
                           std::function<void(std::int32_t)> setLogLevel);
};
