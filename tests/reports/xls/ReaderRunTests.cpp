// A reader of what we wrote that crashed is no verdict on the file: it runs once more on a new
// profile, and only a second failure stands; a reader that ran and disagrees is answered at once.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/IndependentReader.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// A converting reader that does what it is told for this run, writing its product to the path.
const char* const fakeReader = R"(#!/bin/sh
case "$1" in
  read) echo read > "$2" ;;
  crash) echo crashing >&2; ulimit -c 0; kill -ABRT $$ ;;
  write-then-crash) echo partial > "$2"; ulimit -c 0; kill -ABRT $$ ;;
  refuse) echo "not a workbook" >&2; exit 1 ;;
esac
)";

TEST(ReaderRun, OnlyAReaderThatCrashedBeforeProducingAnythingRunsOnceMoreOnANewProfile) {
    struct Case {
        const char* name;
        std::vector<std::string> runs;  // what the reader does in each run; "missing": it is not there
        std::size_t started;
        int status;
        const char* product;
        std::vector<std::string> told;  // in what the answer says
    };
    const std::vector<Case> cases = {
        {"a crash, then a reading", {"crash", "read"}, 2, 0, "read\n", {}},
        {"a reader not there at first", {"missing", "read"}, 2, 0, "read\n", {}},
        {"two crashes", {"crash", "crash"}, 2, 128 + 6, "",
         {"First run (it ended on signal 6):\ncrashing", "Second run (it ended on signal 6):\ncrashing"}},
        {"a reader that refuses the file", {"refuse", "read"}, 1, 1, "", {"not a workbook"}},
        {"a crash after writing", {"write-then-crash", "read"}, 1, 128 + 6, "partial\n", {}},
    };
    TemporaryDirectory home;
    const std::filesystem::path reader = home.path() / "fake-reader";
    std::ofstream(reader) << fakeReader;
    ::chmod(reader.c_str(), 0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::filesystem::path> profiles;
        const ProgramRun run = runConverter(
            [&](const std::filesystem::path& folder) {
                const std::string what = c.runs[std::min(profiles.size(), c.runs.size() - 1)];
                profiles.push_back(folder);
                const std::string program = what == "missing" ? (home.path() / "no-such-reader").string() : reader.string();
                return std::vector<std::string>{program, what, (folder / "product").string()};
            },
            "product");
        EXPECT_EQ(profiles.size(), c.started);
        if (profiles.size() == 2) {
            EXPECT_NE(profiles[0], profiles[1]);
        }
        EXPECT_EQ(run.status, c.status) << run.errors;
        EXPECT_EQ(run.output, c.product);
        for (const std::string& words : c.told) EXPECT_NE(run.errors.find(words), std::string::npos) << words << " in: " << run.errors;
    }
}

}  // namespace
