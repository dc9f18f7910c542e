// The application as a person starts it: the real program, headless, in a home of its own.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/graphics/Bitmap.h"
#include "tests/app/ServiceFixture.h"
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

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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
        // Kept for people to look at.
        fs::copy_file(png, snaps / ("first-screen-" + std::string(device) + ".png"), fs::copy_options::overwrite_existing);
        // The launch wrote the version entries and asked the service for the videos.
        EXPECT_NE(contents(deviceHome / "Library" / "Preferences" / "Stelvane.json").find("\"version\""), std::string::npos);
    }
    EXPECT_EQ(service.requests(), 2);
    EXPECT_EQ(service.lastPath(), "/process/api/link/videos");
}

}  // namespace
