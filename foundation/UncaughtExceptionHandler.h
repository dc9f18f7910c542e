#pragma once

// The crash handler: every exception nothing else catches, and the fatal signals, end in an
// alert instead of a silent exit.
//
// An uncaught exception (escaping a queue, timer or run-loop callout, or reaching
// std::terminate) shows "Unhandled exception" with the reason and a few stack lines; Quit
// ends the process with that exception, Continue closes the alert and the application goes
// on inside the handler (the code that crashed never resumes). Closing the window while the
// handler runs answers Quit. At most ten crashes a run are shown; the eleventh ends the
// process.
//
// A fatal signal (SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS) may come inside any code, so its
// handler does only what is safe there: it counts, writes a crash record with write(2),
// restores the default action and raises the signal again, so the process ends by it. The
// next launch shows the record in the same alert. SIGPIPE is no crash: it is ignored for the
// whole process (a closed socket is reported by the write that met it).
//
// SIGTERM always ends the program. The first is handed to whatever handled it before (the
// window's request to close, which the main loop answers by ending the program); if the
// program is still running two seconds later, or a second one comes, or the crash alert is up
// (its loop answers no such request), it ends by the signal at once. With nothing before it,
// it ends at once.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSException.h"
#include "platform/ui/UIAlertView.h"

inline constexpr const char* UncaughtExceptionHandlerSignalExceptionName = "UncaughtExceptionHandlerSignalExceptionName";
inline constexpr const char* UncaughtExceptionHandlerSignalKey = "UncaughtExceptionHandlerSignalKey";
inline constexpr const char* UncaughtExceptionHandlerAddressesKey = "UncaughtExceptionHandlerAddressesKey";

// Installs the handlers (the first step of the start-up): onUncaughtException for uncaught
// exceptions and std::terminate, onFatalSignal on an alternate signal stack for the fatal
// signals, SIGPIPE ignored, SIGTERM's end made certain (SIGALRM is its deadline). A crash record left by the last run is shown (on the main queue)
// and removed.
void installCrashHandlers();
// The uncaught-exception handler: on the main thread it shows the alert and waits there; on
// another thread the thread waits while the main thread does.
void onUncaughtException(const NSException& exception);
// The signal handler; async-signal-safe.
void onFatalSignal(int signal);
// Where a fatal signal leaves its record: <home>/Library/Caches/crash.record, fixed when the
// handlers are installed.
std::string crashRecordPath();

class UncaughtExceptionHandler : public UIAlertViewDelegate, public std::enable_shared_from_this<UncaughtExceptionHandler> {
public:
    // Lines 4 to 8 of the calling thread's stack (as far as it reaches): past the frames of
    // the capture and of the handler.
    static std::vector<std::string> backtrace();
    // Every symbol line of the calling thread's stack.
    static std::vector<std::string> callStackSymbols();

    // On the main thread: logs the exception, shows the crash alert and runs the run loop
    // (every mode, in turns) until Quit or the window's close; then puts the default handling back and ends the
    // process with the exception, or the signal it stands for.
    [[noreturn]] void handleException(const NSException& exception);
    // Quit (index 0) dismisses; Continue leaves the handler running.
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, std::int64_t buttonIndex) override;
    // Called before the alert; nothing to save yet.
    void validateAndSaveCriticalApplicationData() {}

    bool dismissed() const { return dismissed_; }

private:
    bool dismissed_ = false;
};
