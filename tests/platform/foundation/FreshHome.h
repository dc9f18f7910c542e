#pragma once

// A fresh application home for each test: the user defaults start as in a new process and
// point at the new home's Library/Preferences.

#include <gtest/gtest.h>

#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/TemporaryDirectory.h"

class FreshHome : public testing::Test {
protected:
    void SetUp() override {
        home_ = temporary_.string() + "/home";
        setHomeDirectory(home_);
        NSUserDefaults::resetStandardUserDefaults();
    }
    void TearDown() override {
        NSUserDefaults::resetStandardUserDefaults();
        setHomeDirectory("");
    }

    const std::string& home() const { return home_; }
    std::string scratch() const { return temporary_.string(); }

private:
    TemporaryDirectory temporary_;
    std::string home_;
};
