// A small compressed reply that decodes to far more than a reply may hold: refused as too large
// as it is decoded, with the process's memory staying low.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/NSURLError.h"
#include "tests/support/Python.h"
#include "tests/support/fakebridge/FakeBridge.h"

extern char** environ;

namespace {

// `spaces` bytes of spaces, compressed by Python's zlib: gzip or the zlib stream "deflate" names.
std::string zlibCompressedSpaces(const std::string& encoding, std::uint64_t spaces) {
    const PythonRun run = runPython({"-c",
                                     "import sys, zlib\n"
                                     "c = zlib.compressobj(9, zlib.DEFLATED, 31 if sys.argv[1] == 'gzip' else 15)\n"
                                     "chunk = b' ' * (1 << 20)\n"
                                     "out = [c.compress(chunk) for _ in range(int(sys.argv[2]) >> 20)]\n"
                                     "out.append(c.flush())\n"
                                     "sys.stdout.buffer.write(b''.join(out))\n",
                                     encoding, std::to_string(spaces)});
    EXPECT_EQ(run.status, 0) << run.errors;
    return run.output;
}

// A zstd frame of `blocks` blocks of 128 KiB of spaces, each a block that repeats one byte:
// four bytes on the wire for every 128 KiB.
std::string zstdSpaces(std::uint32_t blocks) {
    std::string frame = {'\x28', '\xb5', '\x2f', '\xfd', '\x00', '\x38'};  // magic; no size; 128 KiB window
    for (std::uint32_t i = 0; i < blocks; ++i) {
        const std::uint32_t header = (std::uint32_t(128 * 1024) << 3) | (1 << 1) | (i + 1 == blocks ? 1 : 0);
        frame += char(header & 0xff);
        frame += char((header >> 8) & 0xff);
        frame += char((header >> 16) & 0xff);
        frame += ' ';
    }
    return frame;
}

struct ProbeResult {
    long errorCode = 1;
    long peakKilobytes = -1;
};

// The probe's load of the URL in a process of its own.
ProbeResult probe(const std::string& url) {
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = STELVANE_REPLY_MEMORY_PROBE;
    std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    // AddressSanitizer keeps what is freed in a quarantine of 256 MB, resident but not the
    // program's: the probe runs without it.
    std::vector<std::string> variables;
    bool sanitizerOptions = false;
    for (char** variable = environ; *variable; ++variable) {
        variables.emplace_back(*variable);
        if (variables.back().rfind("ASAN_OPTIONS=", 0) == 0) {
            variables.back() += ":quarantine_size_mb=0";
            sanitizerOptions = true;
        }
    }
    if (!sanitizerOptions) variables.emplace_back("ASAN_OPTIONS=quarantine_size_mb=0");
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string printed;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    ProbeResult result;
    if (std::sscanf(printed.c_str(), "%ld %ld", &result.errorCode, &result.peakKilobytes) != 2) return {};
    return result;
}

TEST(CompressedReply, OneThatDecodesPastTheMaximumIsRefusedAsTooLargeWithTheMemoryStayingLow) {
    struct Case {
        const char* name;
        std::string encoding;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"1 MB of gzip making 1 GiB", "gzip", zlibCompressedSpaces("gzip", std::uint64_t(1) << 30)},
        {"256 KB of deflate making 256 MiB", "deflate", zlibCompressedSpaces("deflate", std::uint64_t(256) << 20)},
        {"131 KB of zstd making 4 GiB", "zstd", zstdSpaces(32768)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBridge bridge;
        bridge.setOverride(FakeBridge::Override{.body = c.body, .headers = {{"Content-Encoding", c.encoding}}});
        const ProbeResult result = probe(bridge.bridgeURL());
        EXPECT_EQ(result.errorCode, NSURLErrorDataLengthExceedsMaximum);
        // A reply may hold 128 MiB; the probe's own code and libraries take some tens more.
        // Before the body was counted as decoded, the gzip reply alone reached 2 GB.
        EXPECT_GT(result.peakKilobytes, 0);
        EXPECT_LT(result.peakKilobytes, 300 * 1024);
        RecordProperty(std::string(c.encoding) + "_peak_kB", int(result.peakKilobytes));
    }
}

}  // namespace
