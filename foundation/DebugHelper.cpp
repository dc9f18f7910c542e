/*
 * Writes prefixed diagnostic lines while the debug preference is on, and can turn the process's
 * error stream to a file. The three log calls share one gate, debugOn, and one exit, writeLine,
 * which adds the time and thread prefix. The redirection works on the stream's descriptor and does
 * not consult the preference, so the log calls need not know where their output lands.
 */
#include "foundation/DebugHelper.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "foundation/Preferences.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/UncaughtExceptionHandler.h"
#include "platform/foundation/ErrorLog.h"

namespace {

bool debugOn() {
    const auto delegate = QuorAppDelegate::ApplicationDelegate();
    // The delegate's current preferences win; until there are some, a freshly made Preferences
    // answers.
    if (const auto& preferences = delegate->currentPreferences()) return preferences->debug();
    return Preferences().debug();
}

// What the platform's log call puts before a line: local time with milliseconds, the
// process name, its id and the thread's.
std::string logPrefix() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same instant as the seconds, so the two parts belong together: 45 ms past the
    // second prints as ".045".
    const long millis = long(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char time[32];
    std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", &local);
    char prefix[96];
    // A very long process name cuts the prefix short instead of overrunning the buffer.
    std::snprintf(prefix, sizeof prefix, "%s.%03ld %s[%d:%ld] ", time, millis, program_invocation_short_name, int(::getpid()),
                  long(::syscall(SYS_gettid)));
    return prefix;
}

}  // namespace

DebugHelper& DebugHelper::singleton() {
    static DebugHelper* shared = new DebugHelper();  // lives to the end of the process
    return *shared;
}

void DebugHelper::writeLine(const std::string& line) {
    logLine(logPrefix() + line);
}

void DebugHelper::logError(const std::optional<NSError>& error, bool unhandled) {
    if (!error || !debugOn()) return;
    writeLine((unhandled ? "Unhandled Crash: " : "Crash: ") + error->debugDescription());
}

void DebugHelper::logException(const std::optional<NSException>& exception, bool unhandled) {
    if (!exception || !debugOn()) return;
    writeLine((unhandled ? "Unhandled Crash: " : "Crash: ") + exception->reason());
    // The lines the crash handler took; else where the exception is being logged from.
    Value stack = exception->userInfo().get(UncaughtExceptionHandlerAddressesKey);
    if (!stack.isArray()) {
        Array lines;
        for (const std::string& line : UncaughtExceptionHandler::callStackSymbols()) lines.push_back(Value(line));
        stack = Value(std::move(lines));
    }
    writeLine("Stack Trace: " + stack.description());
}

void DebugHelper::logMessage(const std::optional<std::string>& message) {
    if (!message || !debugOn()) return;
    writeLine(*message);
}

std::string DebugHelper::logFile() const {
    return QuorAppDelegate::ApplicationDelegate()->applicationDocumentsDirectory() + "/debug.log";
}

bool DebugHelper::logToFile() {
    const std::string path = logFile();
    std::error_code error;
    // The error code keeps this from throwing; a folder that could not be made shows up as a
    // failed open below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        logLine("Stelvane: cannot open the debug log " + path + ": " + std::strerror(errno));
        return false;
    }
    // Text still buffered must reach the old target before the descriptor changes under it.
    std::fflush(stderr);
    // On failure descriptor 2 stays as it was. On success it has its own hold on the file, so fd
    // can be closed either way.
    const bool moved = ::dup2(fd, STDERR_FILENO) >= 0;
    ::close(fd);
    return moved;
}

void DebugHelper::deleteLogFile() {
    std::error_code error;
    // Only the name goes: a stream already redirected keeps writing to the unlinked file until
    // logToFile opens a new one.
    std::filesystem::remove(logFile(), error);
}
