/*
 * Spawns a child with its three standard streams on pipes, then serves all of them from one poll
 * loop until both outputs close, and only then collects the exit status. Each Pipe end becomes -1
 * once closed, and the loop and the destructors rely on that to know what is still open.
 */
#include "tests/support/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <tuple>

extern char** environ;

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
    bool open() {
        int ends[2];
        // Close-on-exec keeps the child from inheriting the pipes' original descriptors. If it
        // held the write end of its own input, it would never see that input end.
        if (::pipe2(ends, O_CLOEXEC) != 0) return false;
        read = ends[0];
        write = ends[1];
        return true;
    }
    static void close(int& end) {
        if (end >= 0) ::close(end);
        end = -1;
    }
    ~Pipe() {
        close(read);
        close(write);
    }
};

}  // namespace

ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& input,
                      const std::filesystem::path& workingFolder) {
    ProgramRun run;
    Pipe in, out, err;
    // On an early return the status is still -1, and the destructors close whichever pipes did
    // open.
    if (arguments.empty() || !in.open() || !out.open() || !err.open()) return run;
    std::vector<char*> argv;
    // The pointers borrow the caller's strings, which outlive the spawn.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself instead of setting errno.
    if (spawned != 0) {
        run.errors = "cannot start " + arguments[0] + ": " + std::strerror(spawned);
        return run;
    }
    // The parent's copies of the child's ends must go, or the reads below would never reach end of
    // file.
    Pipe::close(in.read);
    Pipe::close(out.write);
    Pipe::close(err.write);

    // Feeds the input while reading both outputs, so that no side waits on a full pipe.
    std::size_t written = 0;
    // Non-blocking, because poll promises only some room: a blocking write of a large input could
    // stall while the child waits for its output to be read.
    if (input.empty()) Pipe::close(in.write);
    else ::fcntl(in.write, F_SETFL, O_NONBLOCK);
    while (out.read >= 0 || err.read >= 0) {
        // poll skips negative descriptors, so closed ends can stay in the array.
        pollfd watched[3] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}, {in.write, POLLOUT, 0}};
        if (::poll(watched, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // An error event also enters here when the child has closed its input; with SIGPIPE
        // ignored the write then fails with EPIPE and the end is closed.
        if (in.write >= 0 && watched[2].revents) {
            const ssize_t n = ::write(in.write, input.data() + written, input.size() - written);
            if (n > 0) written += std::size_t(n);
            if ((n < 0 && errno != EAGAIN) || written == input.size()) Pipe::close(in.write);
        }
        for (auto [index, end, text] : {std::tuple{0, &out.read, &run.output}, std::tuple{1, &err.read, &run.errors}}) {
            if (!watched[index].revents) continue;
            char buffer[4096];
            const ssize_t n = ::read(*end, buffer, sizeof buffer);
            if (n > 0) text->append(buffer, std::size_t(n));
            else if (n == 0 || errno != EINTR) Pipe::close(*end);
        }
    }
    // The child may close its outputs before taking all its input; closing this end first keeps
    // waitpid from waiting on a child that still reads.
    Pipe::close(in.write);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) run.status = 128 + WTERMSIG(status);
    return run;
}
