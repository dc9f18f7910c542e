#pragma once

// Where the web server's warnings and errors go, with logging context 80. The logging facade
// is not in the tree yet: until it is, these forward to one handler that the program (or a
// test) installs; with none installed the messages are dropped, as with no logger registered.

#include <functional>
#include <string>

enum class HTTPLogLevel { Error, Warning };

inline constexpr int HTTPLogContext = 80;

using HTTPLogHandler = std::function<void(HTTPLogLevel level, int context, const std::string& message)>;

void setHTTPLogHandler(HTTPLogHandler handler);
void HTTPLogError(const std::string& message);
void HTTPLogWarn(const std::string& message);
