#pragma once

// Errors, exceptions and messages written to the error stream while the debug preference is
// on, and the debug log: at launch (debug on) the error stream is sent to the end of
// "debug.log" in the documents folder, which the settings form can mail.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSException.h"

class DebugHelper {
public:
    // The shared instance, made on first use.
    static DebugHelper& singleton();

    // "Unhandled Crash: <error>" (unhandled) or "Crash: <error>", when debug is on.
    void logError(const std::optional<NSError>& error, bool unhandled);
    // The same with the exception, then "Stack Trace: " and its call-stack lines.
    void logException(const std::optional<NSException>& exception, bool unhandled);
    // The message as it is, when debug is on.
    void logMessage(const std::optional<std::string>& message);

    // <documents>/debug.log.
    std::string logFile() const;
    // Reopens the error stream onto logFile, appending: from then on everything written to
    // the error stream goes to the end of that file. False when the file cannot be opened
    // (the stream then stays where it was).
    bool logToFile();
    // Removes logFile; a failure is ignored.
    void deleteLogFile();

private:
    DebugHelper() = default;
    void writeLine(const std::string& line);
};
