#pragma once

// Fixtures for tests of the cloud container and the store over it: a fresh home with the
// account signed in, files written and read by path, and a way to let queued work arrive.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/services/UbiquityContainer.h"
#include "tests/platform/foundation/FreshHome.h"
#include "tests/support/RunLoopTesting.h"

class CloudHome : public FreshHome {
protected:
    void SetUp() override {
        FreshHome::SetUp();
        UbiquityContainer::setAccountAvailableForTesting(true);
        UbiquityContainer::clearPublishedURLs();
    }
    void TearDown() override {
        UbiquityContainer::setAccountAvailableForTesting(std::nullopt);
        FreshHome::TearDown();
    }

    std::string cloudPath(const std::string& name) const { return UbiquityContainer::documentsPath() + "/" + name; }
    std::string localPath(const std::string& name) const { return directoryPath(NSDocumentDirectory) + "/" + name; }
    void makeCloudFolder() const { std::filesystem::create_directories(UbiquityContainer::documentsPath()); }
};

inline void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

inline std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline bool exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }
inline std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Lets work already on its way arrive: a few round trips through a global queue and the main
// queue, each waited for on the main run loop.
inline void settle() {
    for (int round = 0; round < 3; ++round) {
        auto arrived = std::make_shared<std::atomic<bool>>(false);
        DispatchQueue::global()->async([arrived] { DispatchQueue::main()->async([arrived] { *arrived = true; }); });
        ASSERT_TRUE(runUntil([arrived] { return arrived->load(); }));
    }
}
