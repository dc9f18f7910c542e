#include "foundation/UncaughtExceptionHandler.h"

#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>

#include "foundation/DebugHelper.h"
#include "foundation/LocalizedStrings.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/UncaughtException.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/StringFormat.h"
#include "platform/ui/WindowShell.h"

namespace {

constexpr int kMostCrashesShown = 10;
constexpr int kFatalSignals[] = {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS};
constexpr const char* kAlertFormat =
    "You can try to continue but the application may be unstable.\n\nDebug details follow:\n%@\n%@";

// Shared with the signal handler, so only lock-free atomics and plain buffers written before
// the handler goes in.
std::atomic<int> crashCount{0};  // counted by whichever thread crashes, read by the signal handler
static_assert(std::atomic<int>::is_always_lock_free);  // a signal handler may only touch a lock-free one
char recordPath[4096];
alignas(16) char alternateStack[64 * 1024];
void* signalFrames[128];

std::terminate_handler defaultTerminate = nullptr;

// SIGTERM: what handled it before (the window's request to close, which the main loop
// answers by ending), whether one came already, and whether the crash alert's loop runs,
// which answers no such request.
constexpr unsigned kSecondsToEndPolitely = 2;
struct sigaction politeTermination {};
std::atomic<bool> terminationRequested{false};
std::atomic<bool> crashAlertRunning{false};
static_assert(std::atomic<bool>::is_always_lock_free);

std::string localized(const char* text) { return LocalizedStrings::getLocalizedString(text); }

// ----- Async-signal-safe helpers -----

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        data += written;
        size -= std::size_t(written);
    }
}

void writeNumber(int fd, int value) {
    char digits[16];
    int length = 0;
    do {
        digits[sizeof digits - 1 - length++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && length < int(sizeof digits));
    writeAll(fd, digits + sizeof digits - length, std::size_t(length));
}

// Ends the process by SIGTERM as if nothing handled it. Inside the SIGTERM handler the signal
// is blocked and arrives when the handler returns; elsewhere at once.
void endByTermination() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::raise(SIGTERM);
}

void takeTermination();

bool hasPoliteTermination() {
    if (politeTermination.sa_flags & SA_SIGINFO) return politeTermination.sa_sigaction != nullptr;
    return politeTermination.sa_handler != SIG_DFL && politeTermination.sa_handler != SIG_IGN;
}

// SIGTERM always ends the program: asked politely first when something asks the main loop to
// close, then by force when a second one comes, when the crash alert runs, or when the
// program is still there a moment later (a loop that never looks, an alert's).
void onTerminationSignal(int signal, siginfo_t* info, void* context) {
    if (terminationRequested.exchange(true) || crashAlertRunning.load() || !hasPoliteTermination()) {
        endByTermination();
        return;
    }
    ::alarm(kSecondsToEndPolitely);
    if (politeTermination.sa_flags & SA_SIGINFO) politeTermination.sa_sigaction(signal, info, context);
    else politeTermination.sa_handler(signal);
    // The polite handler may have put itself back in place: the next one is ours again.
    takeTermination();
}

void onTerminationDeadline(int) { endByTermination(); }

void takeTermination() {
    struct sigaction action {};
    action.sa_sigaction = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    ::sigaction(SIGTERM, &action, nullptr);
}

void installTerminationHandler() {
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    // Installed once: a second call would take its own handler for the polite one.
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == onTerminationSignal) return;
    politeTermination = current;
    struct sigaction deadline {};
    deadline.sa_handler = onTerminationDeadline;
    sigemptyset(&deadline.sa_mask);
    ::sigaction(SIGALRM, &deadline, nullptr);
    takeTermination();
}

// ----- Ordinary code -----

void restoreDefaultHandling() {
    NSSetUncaughtExceptionHandler(nullptr);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals) ::sigaction(signal, &action, nullptr);
    std::set_terminate(defaultTerminate ? defaultTerminate : std::abort);
}

// Beyond the crashes shown, or when handling one failed: the process ends as it would have
// without a handler.
[[noreturn]] void endProcess(const NSException& exception) {
    // Straight to the stream, not logLine: the process ends next, and a capture would keep its last words.
    std::fprintf(stderr, "*** Terminating app due to uncaught exception '%s', reason: '%s'\n", exception.name().c_str(),
                 exception.reason().c_str());
    std::fflush(stderr);
    restoreDefaultHandling();
    std::abort();
}

NSException exceptionFrom(std::exception_ptr escaped) {
    try {
        std::rethrow_exception(escaped);
    } catch (const NSException& exception) {
        return exception;
    } catch (const std::exception& exception) {
        return NSException(NSGenericException, exception.what());
    } catch (...) {
        return NSException(NSGenericException, "An exception of unknown type was raised.");
    }
}

// An exception that no callout boundary caught (one escaping a plain thread or main()).
[[noreturn]] void onTerminate() {
    static std::atomic<bool> handling{false};  // an escaping exception may end any thread
    if (std::exception_ptr escaped = std::current_exception(); escaped && !handling.exchange(true))
        onUncaughtException(exceptionFrom(escaped));
    restoreDefaultHandling();
    std::abort();
}

std::string alertMessage(const NSException& exception) {
    return stringWithFormat(localized(kAlertFormat), Value(exception.reason()), exception.userInfo().get(UncaughtExceptionHandlerAddressesKey));
}

Value linesValue(const std::vector<std::string>& lines) {
    Array values;
    for (const std::string& line : lines) values.push_back(Value(line));
    return Value(std::move(values));
}

// The record a fatal signal left: "Signal <number>" on the first line, stack lines after it.
void showRecordedCrash(const std::string& path) {
    std::ifstream in(path);
    if (!in) return;
    std::string first;
    std::getline(in, first);
    std::vector<std::string> lines;
    for (std::string line; lines.size() < 5 && std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    in.close();
    std::error_code error;
    std::filesystem::remove(path, error);

    int signal = 0;
    if (first.rfind("Signal ", 0) == 0) signal = std::atoi(first.c_str() + 7);
    if (signal <= 0 || signal >= 65) {
        logLine("Stelvane: ignoring an unreadable crash record");
        return;
    }
    Dictionary userInfo;
    userInfo.set(UncaughtExceptionHandlerSignalKey, Value(signal));
    userInfo.set(UncaughtExceptionHandlerAddressesKey, linesValue(lines));
    const NSException crash(UncaughtExceptionHandlerSignalExceptionName,
                            stringWithFormat(localized("Signal %d was raised."), signal), std::move(userInfo));
    DispatchQueue::main()->async([crash] {
        DebugHelper::singleton().logException(crash, true);
        // The process that crashed is gone: there is nothing to quit, only to read.
        UIAlertView::initWithTitle(localized("Unhandled exception"), alertMessage(crash), {}, localized("Continue"))->show();
    });
}

}  // namespace

std::string crashRecordPath() { return recordPath; }

void installCrashHandlers() {
    const std::string caches = directoryPath(NSCachesDirectory);
    std::error_code error;
    std::filesystem::create_directories(caches, error);
    const std::string path = caches + "/crash.record";
    if (path.size() < sizeof recordPath) std::memcpy(recordPath, path.c_str(), path.size() + 1);
    else recordPath[0] = '\0';
    showRecordedCrash(path);

    // The first capture loads the unwinder; do it here rather than inside a signal handler.
    void* warm[4];
    ::backtrace(warm, 4);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    for (int signal : kFatalSignals) ::sigaction(signal, &action, nullptr);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
    installTerminationHandler();

    NSSetUncaughtExceptionHandler(onUncaughtException);
    std::terminate_handler previous = std::set_terminate(onTerminate);
    if (previous != onTerminate) defaultTerminate = previous;
}

void onUncaughtException(const NSException& exception) {
    if (crashCount.fetch_add(1) + 1 > kMostCrashesShown) endProcess(exception);
    Dictionary userInfo = exception.userInfo();
    userInfo.set(UncaughtExceptionHandlerAddressesKey, linesValue(UncaughtExceptionHandler::backtrace()));
    const NSException crash(exception.name(), exception.reason(), std::move(userInfo));
    auto handler = std::make_shared<UncaughtExceptionHandler>();
    // The alert is the main thread's, and ends only by ending the process: another thread
    // waits here for good.
    DispatchQueue::main()->sync([&] { handler->handleException(crash); });
}

void onFatalSignal(int signal) {
    if (crashCount.fetch_add(1) + 1 <= kMostCrashesShown && recordPath[0] != '\0') {
        const int fd = ::open(recordPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            writeAll(fd, "Signal ", 7);
            writeNumber(fd, signal);
            writeAll(fd, "\n", 1);
            // Past this handler and the kernel's return trampoline.
            const int count = ::backtrace(signalFrames, int(sizeof signalFrames / sizeof signalFrames[0]));
            if (count > 2) ::backtrace_symbols_fd(signalFrames + 2, count - 2, fd);
            ::close(fd);
        }
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    // Delivered when the handler returns (the signal is blocked until then), now with the
    // default action: the process ends by it.
    ::raise(signal);
}

std::vector<std::string> UncaughtExceptionHandler::callStackSymbols() {
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    std::vector<std::string> lines;
    if (char** symbols = ::backtrace_symbols(frames, count)) {
        for (int i = 0; i < count; ++i) lines.emplace_back(symbols[i]);
        std::free(symbols);
    }
    return lines;
}

std::vector<std::string> UncaughtExceptionHandler::backtrace() {
    std::vector<std::string> all = callStackSymbols();
    std::vector<std::string> lines;
    for (std::size_t i = 4; i < all.size() && i <= 8; ++i) lines.push_back(all[i]);
    return lines;
}

void UncaughtExceptionHandler::handleException(const NSException& exception) {
    auto keep = shared_from_this();
    validateAndSaveCriticalApplicationData();
    DebugHelper::singleton().logException(exception, true);
    UIAlertView::initWithTitle(localized("Unhandled exception"), alertMessage(exception), weak_from_this(), localized("Quit"),
                               {localized("Continue")})
        ->show();
    // The application goes on in here: events, drawing and timers keep running, also after
    // Continue, which closes the alert and leaves this loop running.
    RunLoop& loop = RunLoop::current();
    // The main loop no longer runs to answer a request to close: a SIGTERM now ends the
    // program at once, and closing the window answers the alert as Quit does.
    const bool outer = !crashAlertRunning.exchange(true);
    if (terminationRequested.load()) endByTermination();
    while (!dismissed_)
        for (const std::string& mode : loop.allModes()) {
            loop.runMode(mode, 0.001);
            if (!dismissed_ && WindowShell::closeRequested()) {
                logLine("Stelvane: the window was closed while the crash alert was up");
                dismissed_ = true;
            }
            if (dismissed_) break;
        }
    if (outer) crashAlertRunning.store(false);
    restoreDefaultHandling();
    if (exception.name() == UncaughtExceptionHandlerSignalExceptionName) {
        const int signal = int(exception.userInfo().get(UncaughtExceptionHandlerSignalKey).intValue());
        if (signal > 0) ::raise(signal);
    }
    // Now it reaches the default handling, which ends the process.
    throw exception;
}

void UncaughtExceptionHandler::alertViewClickedButtonAtIndex(UIAlertView&, std::int64_t buttonIndex) {
    if (buttonIndex == 0) dismissed_ = true;
}
