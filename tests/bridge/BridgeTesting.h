#pragma once

// A fresh home and a clean bridge caller for each test, a screen that counts its calls, and
// the way to point the caller at a fake bridge.

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "bridge/BridgeCaller.h"
#include "bridge/BridgeDebugLog.h"
#include "foundation/Bridge.h"
#include "foundation/MessageHelper.h"
#include "foundation/NSString+MD5.h"
#include "foundation/QuorAppDelegate.h"
#include "tests/platform/foundation/FreshHome.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/fakebridge/FakeBridge.h"
#include "tests/support/strings/StringsRecorder.h"

// A requesting screen: counts calls in flight (never below 0) as the screens do. It hears on the
// main queue; a synchronous caller on another thread reads the counts.
class CountingScreen : public BridgeCallerProtocol {
public:
    void requestStarted(const BridgeRequestPtr&) override {
        ++started;
        ++busy;
    }
    void requestCompleted(const BridgeResponsePtr& response) override {
        ++completed;
        busy = std::max(0, busy.load() - 1);
        responses.push_back(response);
    }
    BridgeResponsePtr last() const {
        return responses.empty() ? nullptr : responses.back();
    }

    std::atomic<int> started{0};
    std::atomic<int> completed{0};
    std::atomic<int> busy{0};
    std::vector<BridgeResponsePtr> responses;
};

class BridgeCallerTest : public FreshHome {
protected:
    void SetUp() override {
        FreshHome::SetUp();
        QuorAppDelegate::setApplicationDelegate(std::make_shared<QuorAppDelegate>());
        MessageHelper::recorder().clear();
        BridgeCaller::setToken(std::nullopt);
        BridgeCaller::setAppToken(std::nullopt);
        // The bridge client writes its lines on the main queue.
        setBridgeDebugLogWriter([this](const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override {
        // Every text the caller showed or put in an error has its entry in the English table.
        strings_.stop();
        EXPECT_EQ(strings_.missingFromEnglishTable(), std::vector<std::string>{}) << "missing strings";
        setBridgeDebugLogWriter(nullptr);
        QuorAppDelegate::setApplicationDelegate(nullptr);
        FreshHome::TearDown();
    }

    static BridgePtr bridgeRecord(const std::string& server, std::int64_t port, bool ssl, const std::string& user = "admin",
                                  const std::string& password = "secret") {
        auto record = std::make_shared<Bridge>();
        record->setServer(server);
        record->setPort(port);
        record->setSsl(ssl);
        record->setTimeout(FakeBridge::answerTimeOut());
        record->setUserid(user);
        record->setPassword(MD5(password));
        return record;
    }
    static void pointAt(const FakeBridge& bridge) { BridgeCaller::setBridgeUrl(bridgeRecord("127.0.0.1", bridge.port(), bridge.isTLS())); }

    static std::vector<MessageAlert> alerts() { return MessageHelper::recorder().messages(); }
    std::vector<std::string> debugLog() const { return log_; }

private:
    StringsRecorder strings_;
    std::vector<std::string> log_;
};
