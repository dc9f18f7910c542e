// The pinned certificates: every "cer" file of the bundle's top folder, read once. The list is
// the process's, so each case reads it in a process of its own.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/URLConnectionOperation.h"
#include "platform/foundation/NSBundle.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Reads the list from a bundle holding certificates among other files, then adds one and
// reads it again; says on the error stream whether both answers were the expected ones.
void readPinnedCertificatesTwice() {
    TemporaryDirectory bundle;
    const std::string der("\x30\x82\x00\x0a\x00\xff", 6);  // a NUL inside: bytes, not text
    writeFile(bundle.path() / "b-server.cer", der);
    writeFile(bundle.path() / "a-root.cer", "root certificate");
    writeFile(bundle.path() / "notes.txt", "not a certificate");
    writeFile(bundle.path() / "old.cer.bak", "an old one");
    writeFile(bundle.path() / "upper.CER", "another extension");
    writeFile(bundle.path() / "Web" / "inner.cer", "below the top folder");
    std::filesystem::create_directories(bundle.path() / "folder.cer");
    NSBundle::mainBundle().setResourcePath(bundle.string());

    const std::vector<Bytes>& first = URLConnectionOperation::pinnedCertificates();
    writeFile(bundle.path() / "c-late.cer", "added after the first use");
    const std::vector<Bytes>& second = URLConnectionOperation::pinnedCertificates();

    const std::vector<Bytes> expected = {bytesOf("root certificate"), bytesOf(der)};
    std::fprintf(stderr, "first use: %s, %zu certificates; later: %s\n", first == expected ? "as expected" : "wrong",
                 first.size(), &second == &first && second == expected ? "the same list" : "read again");
}

TEST(PinnedCertificatesDeathTest, AreTheCerFilesOfTheBundlesTopFolderReadOnceOnFirstUse) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            readPinnedCertificatesTwice();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "first use: as expected, 2 certificates; later: the same list");
}

// A bundle folder that is not there pins nothing, and reading it throws nothing.
TEST(PinnedCertificatesDeathTest, AMissingBundleFolderPinsNone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            NSBundle::mainBundle().setResourcePath("/nonexistent/stelvane/resources");
            std::fprintf(stderr, "pinned certificates: %zu\n", URLConnectionOperation::pinnedCertificates().size());
            std::exit(0);
        },
        testing::ExitedWithCode(0), "pinned certificates: 0\n");
}

}  // namespace
