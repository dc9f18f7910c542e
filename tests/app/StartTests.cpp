// The application as a person starts it: the real program, headless, in a home of its own.

#include <gtest/gtest.h>

#include "tests/support/FileText.h"

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <filesystem>
#include <fstream>

#include "platform/graphics/Bitmap.h"
#include "tests/app/ServiceFixture.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitCode = -1;
    std::string output;  // standard output and error, as the terminal would show them
};

// Runs the program with the arguments and environment assignments ("NAME=value").
ProgramRun start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY";
    for (const auto& assignment : environment) command += " '" + assignment + "'";
    command += " '" STELVANE_APP_BINARY "'";
    for (const auto& argument : arguments) command += " '" + argument + "'";
    command += " 2>&1";
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Starts the program without waiting for it, its output dropped; answers its process id.
pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    std::vector<std::string> args{STELVANE_APP_BINARY};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string assignment = *entry;
        if (assignment.rfind("DISPLAY=", 0) != 0 && assignment.rfind("WAYLAND_DISPLAY=", 0) != 0) env.push_back(assignment);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> out;
        for (auto& string : strings) out.push_back(string.data());
        out.push_back(nullptr);
        return out;
    };
    std::vector<char*> argv = pointers(args), envp = pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

class StartTest : public testing::Test {
protected:
    // The usual environment of these runs: no launch hold, the service on this machine.
    std::vector<std::string> environment() const {
        return {"STELVANE_TIME_SCALE=0", "STELVANE_SITE=" + service.address()};
    }
    fs::path home() const { return dir.path() / "home"; }

    TemporaryDirectory dir;
    ServiceFixture service;
};

TEST_F(StartTest, VersionIsPrintedWithoutStarting) {
    const ProgramRun run = start({"--version", "--home", home().string()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "Stelvane 1.0.0\n");
    EXPECT_FALSE(fs::exists(home()));
}

// What only some screens need is opened when one first does: the program starts without the
// PDF renderer, the window's display library, the URL library, the service-discovery one or
// the reader of pictures other than PNG, nor the dozens of libraries each brings.
TEST_F(StartTest, LibrariesOnlySomeScreensNeedAreNotLoadedAtStart) {
    const ProgramRun run = start({"--version"}, {"LD_TRACE_LOADED_OBJECTS=1"});
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_NE(run.output.find("libc.so"), std::string::npos) << run.output;
    for (const char* library : {"libpoppler", "libSDL2", "libcurl", "libdns_sd", "libgdk_pixbuf"})
        EXPECT_EQ(run.output.find(library), std::string::npos) << library << " is loaded at start";
}

TEST_F(StartTest, AHeadlessStartDrawsTheFirstScreenOnEachDevice) {
    const fs::path snaps = fs::path(STELVANE_BINARY_DIR) / "test-snaps";
    fs::create_directories(snaps);
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        const fs::path deviceHome = home() / device;
        const ProgramRun run = start({"--headless", "--device", device, "--home", deviceHome.string()}, environment());
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const fs::path png = deviceHome / "tmp" / "first-screen.png";
        EXPECT_NE(run.output.find(png.string()), std::string::npos) << run.output;
        std::string error;
        const auto picture = Bitmap::readPNG(png.string(), &error);
        ASSERT_TRUE(picture) << error;
        const bool pad = std::string(device) == "ipad";
        EXPECT_EQ(picture->width() > picture->height(), pad);
        // Every picture the first screen asked for was in the bundle.
        EXPECT_EQ(run.output.find("missing image"), std::string::npos) << run.output;
        // Kept for people to look at.
        fs::copy_file(png, snaps / ("first-screen-" + std::string(device) + ".png"), fs::copy_options::overwrite_existing);
        // The launch wrote the version entries and asked the service for the videos.
        EXPECT_NE(fileText(deviceHome / "Library" / "Preferences" / "Stelvane.json").find("\"version\""), std::string::npos);
    }
    EXPECT_EQ(service.requests(), 2);
    EXPECT_EQ(service.lastPath(), "/process/api/link/videos");
}

TEST_F(StartTest, TheDebugPreferenceSendsTheErrorStreamToTheLog) {
    const fs::path log = home() / "Documents" / "debug.log";
    const fs::path script = dir.path() / "script.txt";
    std::ofstream(script) << "expect text \"Nothing like this\"\n";

    // Off: the error stream stays where it is and no log is made.
    ProgramRun run = start({"--headless", "--home", home().string(), "--script", script.string()}, environment());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("Nothing like this"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(log));

    // On: what goes to the error stream after the launch lands at the end of the log.
    fs::create_directories(log.parent_path());
    std::ofstream(log) << "earlier run\n";
    const fs::path preferences = home() / "Library" / "Preferences" / "Stelvane.json";
    std::ofstream(preferences) << R"({"debug": true})";
    run = start({"--headless", "--home", home().string(), "--script", script.string()}, environment());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output.find("Nothing like this"), std::string::npos) << run.output;
    const std::string written = fileText(log);
    EXPECT_EQ(written.rfind("earlier run\n", 0), 0u) << written;
    EXPECT_NE(written.find("Nothing like this"), std::string::npos) << written;
}

TEST_F(StartTest, AFatalSignalEndsTheProgramAndTheNextLaunchShowsIt) {
    // A program that has launched (the snap is taken after the launch) and then waits.
    const fs::path ready = dir.path() / "ready.png";
    const fs::path waiting = dir.path() / "waiting.txt";
    std::ofstream(waiting) << "snap " << ready.string() << "\nwait 60\n";
    const pid_t pid = spawn({"--headless", "--home", home().string(), "--script", waiting.string()}, environment());
    ASSERT_GT(pid, 0);
    // Another process: the loop's short turns look for its sign of life.
    ASSERT_TRUE(runUntil([&] { return fs::exists(ready); }));
    ::kill(pid, SIGSEGV);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const fs::path record = home() / "Library" / "Caches" / "crash.record";
    EXPECT_EQ(fileText(record).rfind("Signal 11\n", 0), 0u) << fileText(record);

    // The next launch shows what happened (and, with debug on, logs it), then goes on.
    std::ofstream(home() / "Library" / "Preferences" / "Stelvane.json") << R"({"debug": true})";
    const fs::path answering = dir.path() / "answering.txt";
    std::ofstream(answering) << "wait idle\nexpect alert \"Unhandled exception\"\npress alert \"Continue\"\nquit\n";
    const ProgramRun run = start({"--headless", "--home", home().string(), "--script", answering.string()}, environment());
    const std::string logged = fileText(home() / "Documents" / "debug.log");
    EXPECT_EQ(run.exitCode, 0) << run.output << logged;
    EXPECT_NE(logged.find("Signal 11 was raised."), std::string::npos) << logged;
    EXPECT_FALSE(fs::exists(record));
}

}  // namespace
