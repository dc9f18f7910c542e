// Crashes end in an alert instead of a silent exit. Every case runs in a forked child, since
// the handlers take over the process: the child reports what it saw through a pipe, one line
// at a time, and the parent checks the lines and how the child ended.

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

#include "foundation/UncaughtExceptionHandler.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/ui/UIAlertView.h"
#include "tests/foundation/StoreHome.h"

namespace {

struct ChildOutcome {
    int status = 0;
    std::vector<std::string> lines;

    bool endedBySignal(int signal) const { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }
    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::string all() const {
        std::string text;
        for (const auto& line : lines) text += line + "\n";
        return text;
    }
};

int reportFd = -1;

// One line to the parent; line feeds in the text travel as '|'.
void report(std::string text) {
    std::replace(text.begin(), text.end(), '\n', '|');
    text += '\n';
    if (::write(reportFd, text.data(), text.size()) < 0) ::_exit(90);
}

ChildOutcome runInChild(const std::function<void()>& body) {
    // The main loop and this thread's identity are settled before the fork (a pass of the
    // loop takes both), so the child's only thread stays the main loop's own.
    RunLoop::main().runMode(NSDefaultRunLoopMode, 0);
    int pipe[2];
    if (::pipe(pipe) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        reportFd = pipe[1];
        body();
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) received.append(buffer, std::size_t(n));
    ::close(pipe[0]);
    ChildOutcome outcome;
    ::waitpid(child, &outcome.status, 0);
    for (std::size_t start = 0, end; (end = received.find('\n', start)) != std::string::npos; start = end + 1)
        outcome.lines.push_back(received.substr(start, end - start));
    return outcome;
}

// Runs the body in a child that says "ready" when it may be sent SIGTERM, sends it one, and
// waits for the child to end (killing it after a minute, when SIGTERM did not end it).
ChildOutcome terminateChild(const std::function<void()>& body) {
    RunLoop::main().runMode(NSDefaultRunLoopMode, 0);
    int pipe[2];
    if (::pipe(pipe) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        reportFd = pipe[1];
        body();
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string received;
    char c = 0;
    while (received.find("ready\n") == std::string::npos && ::read(pipe[0], &c, 1) == 1) received += c;
    ::close(pipe[0]);
    ::kill(child, SIGTERM);
    ChildOutcome outcome;
    int waited = 0;
    for (; waited < 600 && ::waitpid(child, &outcome.status, WNOHANG) == 0; ++waited) ::usleep(100000);
    if (waited == 600) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &outcome.status, 0);
        outcome.lines.push_back("still running a minute after SIGTERM");
    }
    return outcome;
}

void ignoreRequest(int) {}
void endAtRequest(int) { ::_exit(7); }

// The pending alert whose message holds the text; nullptr when there is none.
UIAlertViewPtr alertWith(const std::string& text) {
    for (const auto& alert : UIAlertView::pendingAlerts())
        if (alert->message().find(text) != std::string::npos) return alert;
    return nullptr;
}

void reportAlert(const std::string& label, const UIAlertViewPtr& alert) {
    if (!alert) {
        report(label + " missing");
        return;
    }
    std::string buttons;
    for (std::int64_t i = 0; i < alert->numberOfButtons(); ++i) buttons += (i ? "," : "") + alert->buttonTitleAtIndex(i);
    report(label + " title " + alert->title());
    report(label + " message " + alert->message());
    report(label + " buttons " + buttons);
}

std::string messageOf(const ChildOutcome& outcome, const std::string& label) {
    for (const auto& line : outcome.lines)
        if (line.rfind(label + " message ", 0) == 0) return line.substr(label.size() + 9);
    return "";
}

class CrashHandlerTest : public StoreHome {};

TEST_F(CrashHandlerTest, UncaughtExceptionShowsTheAlertContinueGoesOnQuitEnds) {
    const ChildOutcome outcome = runInChild([] {
        installCrashHandlers();
        auto main = DispatchQueue::main();
        main->async([] { NSException::raise(NSInternalInconsistencyException, "The grid lost its rows"); });
        // From here on the blocks run inside the handler, which keeps the run loop going.
        main->async([] {
            auto alert = alertWith("The grid lost its rows");
            reportAlert("first", alert);
            if (alert) alert->pressButtonAtIndex(1);  // Continue
        });
        main->async([] {
            report("still running");
            NSException::raise("STVException", "Second failure");
        });
        main->async([] {
            auto alert = alertWith("Second failure");
            reportAlert("second", alert);
            if (alert) alert->pressButtonAtIndex(0);  // Quit
            report("quit pressed");
        });
        RunLoop::main().run();
        report("the run loop returned");
    });
    EXPECT_TRUE(outcome.endedBySignal(SIGABRT)) << outcome.status << "\n" << outcome.all();
    EXPECT_TRUE(outcome.has("first title Unhandled exception")) << outcome.all();
    EXPECT_TRUE(outcome.has("first buttons Quit,Continue")) << outcome.all();
    const std::string first = messageOf(outcome, "first");
    EXPECT_EQ(first.rfind("You can try to continue but the application may be unstable.||Debug details follow:|"
                          "The grid lost its rows|(",
                          0),
              0u)
        << first;
    EXPECT_TRUE(outcome.has("still running")) << outcome.all();
    EXPECT_NE(messageOf(outcome, "second").find("Second failure"), std::string::npos) << outcome.all();
    EXPECT_TRUE(outcome.has("quit pressed")) << outcome.all();
    EXPECT_FALSE(outcome.has("the run loop returned"));
}

TEST_F(CrashHandlerTest, AnExceptionEscapingAPlainThreadIsShownOnTheMainThread) {
    const ChildOutcome outcome = runInChild([] {
        installCrashHandlers();
        // Looks for the alert from the main queue, which the handler keeps serving.
        static std::function<void()> poll = [] {
            if (auto alert = alertWith("worker failed")) {
                reportAlert("worker", alert);
                alert->pressButtonAtIndex(0);
                return;
            }
            DispatchQueue::main()->async(poll);
        };
        DispatchQueue::main()->async(poll);
        std::thread([] { throw std::runtime_error("worker failed"); }).detach();
        RunLoop::main().run();
    });
    EXPECT_TRUE(outcome.endedBySignal(SIGABRT)) << outcome.status << "\n" << outcome.all();
    EXPECT_TRUE(outcome.has("worker title Unhandled exception")) << outcome.all();
}

TEST_F(CrashHandlerTest, TheEleventhCrashOfARunShowsNoAlert) {
    const ChildOutcome outcome = runInChild([] {
        installCrashHandlers();
        auto main = DispatchQueue::main();
        for (int i = 1; i <= 11; ++i) {
            const std::string reason = "Crash number " + std::to_string(i) + ".";
            main->async([reason] { NSException::raise(NSGenericException, reason); });
            main->async([reason] {
                if (auto alert = alertWith(reason)) {
                    report("shown " + reason);
                    alert->pressButtonAtIndex(1);
                }
            });
        }
        RunLoop::main().run();
    });
    EXPECT_TRUE(outcome.endedBySignal(SIGABRT)) << outcome.status << "\n" << outcome.all();
    EXPECT_TRUE(outcome.has("shown Crash number 10.")) << outcome.all();
    EXPECT_FALSE(outcome.has("shown Crash number 11.")) << outcome.all();
    EXPECT_EQ(outcome.lines.size(), 10u) << outcome.all();
}

TEST_F(CrashHandlerTest, AFatalSignalEndsTheProcessAndTheNextLaunchShowsIt) {
    const std::string record = directoryPath(NSCachesDirectory) + "/crash.record";
    const ChildOutcome crashed = runInChild([] {
        installCrashHandlers();
        // A real fault: a write to a page that may not be written.
        void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile char*>(page) = 1;
        report("survived the fault");
    });
    EXPECT_TRUE(crashed.endedBySignal(SIGSEGV)) << crashed.status << "\n" << crashed.all();
    EXPECT_TRUE(crashed.lines.empty()) << crashed.all();
    std::ifstream in(record);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "Signal 11");

    const ChildOutcome relaunched = runInChild([record] {
        installCrashHandlers();
        // Waits for this alert, not for any: the parent may have left alerts of its own.
        for (int turn = 0; turn < 1000 && !alertWith("Signal"); ++turn) RunLoop::main().runMode(NSDefaultRunLoopMode, 0.01);
        reportAlert("launch", alertWith("Signal"));
        report(std::filesystem::exists(record) ? "record kept" : "record removed");
    });
    EXPECT_EQ(relaunched.status, 0) << relaunched.all();
    EXPECT_TRUE(relaunched.has("launch title Unhandled exception")) << relaunched.all();
    EXPECT_TRUE(relaunched.has("launch buttons Continue")) << relaunched.all();
    EXPECT_NE(messageOf(relaunched, "launch").find("Debug details follow:|Signal 11 was raised.|("), std::string::npos)
        << relaunched.all();
    EXPECT_TRUE(relaunched.has("record removed"));
}

// SIGTERM always ends the program: by the handler that was there (the window's request to
// close) when that ends it, else by the signal, at once when nothing else would answer.
TEST_F(CrashHandlerTest, SIGTERMAlwaysEndsTheProgram) {
    struct Case {
        const char* what;
        void (*before)(int);  // SIGTERM's handler before the crash handlers; nullptr: none
        bool crashAlertUp;
        int exitCode;  // 0: ended by SIGTERM
    };
    const Case cases[] = {
        {"nothing handled it before", nullptr, false, 0},
        {"the window's request ends the program", endAtRequest, false, 7},
        {"a request the loop never answers", ignoreRequest, false, 0},
        {"the crash alert is up", ignoreRequest, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildOutcome outcome = terminateChild([&c] {
            if (c.before) ::signal(SIGTERM, c.before);
            installCrashHandlers();
            auto main = DispatchQueue::main();
            if (c.crashAlertUp) main->async([] { NSException::raise(NSGenericException, "Crashed before the request"); });
            // Inside the crash alert's loop when there is one.
            main->async([] { report("ready"); });
            RunLoop::main().run();
        });
        if (c.exitCode) {
            EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == c.exitCode) << outcome.status << outcome.all();
        } else {
            EXPECT_TRUE(outcome.endedBySignal(SIGTERM)) << outcome.status << "\n" << outcome.all();
        }
    }
}

TEST_F(CrashHandlerTest, BrokenPipesAreNoCrash) {
    const ChildOutcome outcome = runInChild([] {
        installCrashHandlers();
        int pipe[2];
        if (::pipe(pipe) != 0) ::_exit(2);
        ::close(pipe[0]);
        const ssize_t written = ::write(pipe[1], "x", 1);
        report(written < 0 && errno == EPIPE ? "EPIPE" : "no error");
    });
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.has("EPIPE")) << outcome.all();
}

}  // namespace
