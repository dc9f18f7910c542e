// The walk the strings checks read the source tree with, beside other work in the checkout.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/FilesUnder.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;

TEST(FilesUnder, AFolderThatGoesAwayDuringTheWalkIsPassedOver) {
    TemporaryDirectory tree;
    for (const char* file : {"a/one.cpp", "a/gone/two.cpp", "gone/three.cpp", "skipped/four.cpp", "z/five.h", "top.h"}) {
        fs::create_directories((tree.path() / file).parent_path());
        std::ofstream(tree.path() / file) << "x";
    }
    // A folder named "gone" is taken away once it has been listed, before the walk goes in: as
    // another program in the checkout would.
    const std::vector<fs::path> files = filesUnder(tree.path(), [](const fs::path& folder) {
        if (folder.filename() == "gone") fs::remove_all(folder);
        return folder.filename() == "skipped";
    });
    std::vector<std::string> found;
    for (const fs::path& file : files) found.push_back(file.lexically_relative(tree.path()).generic_string());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"a/one.cpp", "top.h", "z/five.h"}));

    EXPECT_TRUE(filesUnder(tree.path() / "absent").empty());
}

}  // namespace
