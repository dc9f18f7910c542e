#include "platform/ui/DesktopOpener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <thread>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSource.h"
#include "platform/foundation/ErrorLog.h"

extern char** environ;

namespace {

// The openers still running, each with the source that waits for its end; the main queue's.
std::map<pid_t, DispatchSourcePtr>& runningOpeners() {
    static std::map<pid_t, DispatchSourcePtr> openers;
    return openers;
}

void reportEnd(const std::string& program, const std::string& address, int status) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    const std::string how = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                              : "signal " + std::to_string(WTERMSIG(status));
    logLine("Stelvane: " + program + " did not open " + address + " (" + how + ")");
}

// Collects the child's exit once it ends, on the main queue, without waiting for it there.
void collectWhenItEnds(pid_t child, const std::string& program, const std::string& address) {
    // Through the system call: this C library's header declares the wrapper without C linkage.
    const int descriptor = int(::syscall(SYS_pidfd_open, child, 0));
    if (descriptor < 0) {
        // A kernel without process descriptors: a thread of its own waits for this one child.
        std::thread([child, program, address] {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            reportEnd(program, address, status);
        }).detach();
        return;
    }
    // The descriptor becomes readable when the process ends.
    DispatchSourcePtr source = DispatchSource::read(descriptor, DispatchQueue::main());
    std::weak_ptr<DispatchSource> weak = source;
    source->setEventHandler([child, program, address, weak] {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == 0) return;
        if (ended == child) reportEnd(program, address, status);
        if (auto self = weak.lock()) self->cancel();
    });
    source->setCancelHandler([child, descriptor] {
        ::close(descriptor);
        runningOpeners().erase(child);
    });
    runningOpeners()[child] = source;
    source->resume();
}

}  // namespace

bool DesktopOpener::open(const std::string& program, const std::string& address, std::string* error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // It reads nothing from us; what it says goes to our error stream.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Signals we ignore or block would stay so in the opener and in the browser it starts.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string name = program, argument = address;
    char* arguments[] = {name.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int failed = posix_spawnp(&child, name.c_str(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        char reason[256];
        if (error) *error = program + ": " + strerror_r(failed, reason, sizeof reason);
        return false;
    }
    collectWhenItEnds(child, program, address);
    return true;
}
