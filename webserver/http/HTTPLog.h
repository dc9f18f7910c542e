#pragma once

// The web server's messages, sent to the logging facade with context 80: errors synchronously,
// warnings and information (the server started, its service published) asynchronously, each
// stamped with the caller's file, function and line.
//
// setHTTPLogHandler registers, through the facade, a logger that hands every context-80
// message to the handler (a program or a test watching the server); null removes it. When it
// returns, messages logged before it have reached the old handler and later ones go to the new.
// Call it on the main thread; the handler runs on a logging queue.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

enum class HTTPLogLevel { Error, Warning, Info };

inline constexpr int HTTPLogContext = 80;

// Where a message was logged. The compiler builtins stand in for std::source_location, which
// the fuzzing compiler's standard library cannot provide.
struct HTTPLogLocation {
    const char* fileName;
    const char* functionName;
    int line;

    static constexpr HTTPLogLocation current(const char* fileName = __builtin_FILE(),
                                             const char* functionName = __builtin_FUNCTION(),
                                             int line = __builtin_LINE()) {
        return {fileName, functionName, line};
    }
};

using HTTPLogHandler = std::function<void(HTTPLogLevel level, int context, const std::string& message)>;

void setHTTPLogHandler(HTTPLogHandler handler);
void HTTPLogError(const std::string& message, HTTPLogLocation where = HTTPLogLocation::current());
void HTTPLogWarn(const std::string& message, HTTPLogLocation where = HTTPLogLocation::current());
void HTTPLogInfo(const std::string& message, HTTPLogLocation where = HTTPLogLocation::current());

// For log lines: the bytes as ASCII text, others shown as "?".
std::string asASCII(std::span<const std::uint8_t> bytes);
