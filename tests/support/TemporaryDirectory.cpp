/*
 * Makes and removes the tests' scratch folders, and finds the source tree.
 */
#include "tests/support/TemporaryDirectory.h"

#include <cstdlib>
#include <stdexcept>

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "stelvane-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern must be writable.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path sourceDirectory() {
    if (const char* dir = std::getenv("STELVANE_SOURCE_DIR")) return dir;
    return STELVANE_SOURCE_DIR;
}
