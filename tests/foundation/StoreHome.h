#pragma once

// A fresh home and a fresh application delegate for each test, with the recorded and the
// pending alerts cleared, and helpers to reach the store file.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/MessageHelper.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/StelvaneAppDelegate.h"
#include "platform/ui/UIAlertView.h"
#include "tests/platform/foundation/FreshHome.h"

class StoreHome : public FreshHome {
public:
    // Runs the sqlite3 command-line tool on the file (read-only unless `write`) and answers
    // what it printed.
    static std::string sqlite3Tool(const std::string& path, const std::string& sql, bool write = false) {
        const std::string command =
            std::string("sqlite3 ") + (write ? "" : "-readonly ") + "'" + path + "' \"" + sql + "\" 2>&1";
        std::string output;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
            ::pclose(pipe);
        }
        return output;
    }

protected:
    void SetUp() override {
        FreshHome::SetUp();
        QuorAppDelegate::setApplicationDelegate(nullptr);
        MessageHelper::setPresenter(nullptr);
        MessageHelper::recorder().clear();
        UIAlertView::discardAll();
    }
    void TearDown() override {
        QuorAppDelegate::setApplicationDelegate(nullptr);
        MessageHelper::recorder().clear();
        // An alert a test left up would be the next test's, and a forked child's.
        UIAlertView::discardAll();
        FreshHome::TearDown();
    }

    std::shared_ptr<StelvaneAppDelegate> delegate() { return StelvaneAppDelegate::ApplicationDelegate(); }
    std::string privateDocuments() const { return home() + "/Library/Private Documents"; }
    std::string storePath() const { return privateDocuments() + "/Stelvane.sqlite"; }
    std::vector<MessageAlert> alerts() const { return MessageHelper::recorder().messages(); }


    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};
