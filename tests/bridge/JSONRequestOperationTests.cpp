#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "bridge/JSONRequestOperation.h"
#include "bridge/MatrixRowsReader.h"
#include "platform/dispatch/ProcessEnd.h"
#include "platform/dispatch/ThreadPool.h"
#include "platform/net/NSURLError.h"
#include "tests/bridge/Outcome.h"
#include "tests/support/TimeLimits.h"

namespace {

using Override = FakeBridge::Override;

TEST(JSONRequestOperation, AReplyOfTheBridgeArrivesParsedOnTheMainQueue) {
    FakeBridge bridge;
    const Outcome outcome = run(bridgePost(bridge.bridgeURL(), logOnCall));
    ASSERT_TRUE(outcome.done);
    ASSERT_TRUE(outcome.succeeded) << (outcome.error ? outcome.error->description() : "");
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_EQ(outcome.response->statusCode(), 200);
    EXPECT_EQ(outcome.JSON["Success"], Value(true));
    EXPECT_EQ(outcome.JSON["Rows"][0], Value("4c1f7e0a-9d55-4d8e-8a43-2f0b1c6e9a11"));
}

// Notes on which queue the completion judges the reply; read once the outcome is on the main
// queue, which the completion posted it to.
class QueueNotingOperation final : public JSONRequestOperation {
public:
    using JSONRequestOperation::JSONRequestOperation;
    std::optional<NSError> error() const override {
        if (!DispatchQueue::isMainThread() && judgedOn.empty()) judgedOn = DispatchQueue::currentLabel();
        return JSONRequestOperation::error();
    }
    mutable std::string judgedOn;
};

// A reply goes from the network thread straight to the queue that parses it.
TEST(JSONRequestOperation, TheReplyIsJudgedAndParsedOnTheProcessingQueue) {
    FakeBridge bridge;
    auto operation = std::make_shared<QueueNotingOperation>(bridgePost(bridge.bridgeURL(), logOnCall));
    bool succeeded = false;
    operation->setCompletionBlockWithSuccess([&](const HTTPRequestOperationPtr&, const Value&) { succeeded = true; }, nullptr);
    operation->start();
    ASSERT_TRUE(runUntil([&] { return succeeded; }));
    EXPECT_EQ(operation->judgedOn, JSONRequestOperation::processingQueue()->label());
}

TEST(JSONRequestOperation, ReplyBodiesThatAreNotJSONObjectsEndAsTheUserExpects) {
    struct Case {
        const char* name;
        Override override;
        bool succeeds;
        std::string domain;
        long code;
        std::string description;  // "" when any
    };
    const std::vector<Case> cases = {
        {"empty body of any type", Override{.contentType = "text/html", .body = ""}, true, "", 0, ""},
        {"one blank", Override{.body = " "}, true, "", 0, ""},
        {"truncated array", Override{.body = R"([{"Success": true)"}, false, "NSCocoaErrorDomain", 3840, ""},
        {"top-level number", Override{.body = "42"}, false, "NSCocoaErrorDomain", 3840, ""},
        {"html page", Override{.contentType = "text/html; charset=utf-8", .body = "<html>busy</html>"}, false,
         "NetClientErrorDomain", -1016, "Expected content type {(\n    application/json,\n    text/javascript,\n    text/json\n)}, got text/html"},
        {"no content type", Override{.contentType = "", .body = "{}"}, false, "NetClientErrorDomain", -1016, ""},
        {"not found", Override{.status = 404, .body = R"({"Message":"gone"})"}, false, "NetClientErrorDomain", -1011,
         "Expected status code in (200-299), got 404"},
        {"server error page", Override{.status = 500, .contentType = "text/html", .body = "<h1>oops</h1>"}, false,
         "NetClientErrorDomain", -1011, "Expected status code in (200-299), got 500"},
        // Bytes that are not UTF-8 although the reply says so: an error, never an empty success.
        {"undecodable text", Override{.body = "{\"Message\":\"caf\xe9\"}"}, false, "NSCocoaErrorDomain", 3840, ""},
    };
    FakeBridge bridge;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.setOverride(c.override);
        const Outcome outcome = run(bridgePost(bridge.bridgeURL(), logOnCall));
        ASSERT_TRUE(outcome.done);
        EXPECT_TRUE(outcome.onMainThread);
        EXPECT_EQ(outcome.succeeded, c.succeeds);
        if (c.succeeds) {
            EXPECT_TRUE(outcome.JSON.isNil());
            continue;
        }
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain(), c.domain);
        EXPECT_EQ(outcome.error->code(), c.code);
        if (!c.description.empty()) {
            EXPECT_EQ(outcome.error->localizedDescription(), c.description);
        }
    }
}

TEST(JSONRequestOperation, BodiesAreReadInTheirCharsetAndLetGoOnceParsed) {
    struct Case {
        const char* contentType;
        std::string body;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"application/json; charset=utf-8", "{\"Message\":\"caf\xc3\xa9\"}", "caf\u00e9"},
        {"application/json", "{\"Message\":\"caf\xc3\xa9\"}", "caf\u00e9"},
        {"text/json", "{\"Message\":\"caf\xe9\"}", "caf\u00e9"},  // text without a charset: ISO Latin-1
        {"text/javascript; charset=windows-1252", "{\"Message\":\"\x80\"}", "\u20ac"},
    };
    FakeBridge bridge;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType);
        bridge.setOverride(Override{.contentType = c.contentType, .body = c.body});
        Outcome outcome;
        auto operation = operationInto(outcome, bridgePost(bridge.bridgeURL(), logOnCall));
        operation->start();
        ASSERT_TRUE(runUntil([&] { return outcome.done; }));
        ASSERT_TRUE(outcome.succeeded) << (outcome.error ? outcome.error->description() : "");
        EXPECT_EQ(outcome.JSON["Message"], Value(c.message));
        // The parsed reply stands for the body from then on.
        EXPECT_FALSE(operation->responseData());
        EXPECT_EQ(operation->responseJSON(), outcome.JSON);
    }
}

TEST(JSONRequestOperation, TheFailureOfA404StillCarriesTheParsedBodyAndTheFailingURL) {
    FakeBridge bridge;
    bridge.setOverride(Override{.status = 404, .body = R"({"Message":"gone"})"});
    const Outcome outcome = run(bridgePost(bridge.bridgeURL(), logOnCall));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.JSON["Message"], Value("gone"));
    EXPECT_EQ(outcome.error->userInfo().get(NSURLErrorFailingURLErrorKey), Value(bridge.bridgeURL()));
    EXPECT_EQ(outcome.error->userInfo().get("NSLocalizedRecoverySuggestion"), Value(R"({"Message":"gone"})"));
}

TEST(JSONRequestOperation, TransportFailuresKeepThePlatformsURLErrors) {
    // A port nobody listens on: take a free one and let it go again.
    int closedPort;
    {
        FakeBridge gone;
        closedPort = gone.port();
    }
    const std::string closedURL = "http://127.0.0.1:" + std::to_string(closedPort) + "/api/Bridge";
    Outcome refused = run(bridgePost(closedURL, logOnCall));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->domain(), NSURLErrorDomain);
    EXPECT_EQ(refused.error->code(), NSURLErrorCannotConnectToHost);
    EXPECT_EQ(refused.error->localizedDescription(), "Could not connect to the server.");
    EXPECT_EQ(refused.error->userInfo().get(NSURLErrorFailingURLErrorKey), Value(closedURL));

    Outcome unknownHost = run(bridgePost("http://bridge.invalid/api/Bridge", logOnCall));
    ASSERT_TRUE(unknownHost.error);
    EXPECT_EQ(unknownHost.error->code(), NSURLErrorCannotFindHost);

    FakeBridge bridge;
    bridge.setOverride(Override{.closeConnection = true});
    Outcome dropped = run(bridgePost(bridge.bridgeURL(), logOnCall));
    ASSERT_TRUE(dropped.error);
    EXPECT_EQ(dropped.error->code(), NSURLErrorNetworkConnectionLost);
}

TEST(JSONRequestOperation, AServerSlowerThanTheTimeOutFailsAsTimedOut) {
    FakeBridge bridge;
    bridge.setOverride(Override{.held = true});
    const Outcome outcome = run(bridgePost(bridge.bridgeURL(), logOnCall, 1.0));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain(), NSURLErrorDomain);
    EXPECT_EQ(outcome.error->code(), NSURLErrorTimedOut);
    EXPECT_EQ(outcome.error->localizedDescription(), "The request timed out.");
    // The server has the call and has not answered: the client gave up on its own.
    ASSERT_TRUE(runUntil([&] { return bridge.requestCount() == 1; }));
    EXPECT_FALSE(bridge.answeredAll());
}

TEST(JSONRequestOperation, CancellingARunningCallFailsItAsCancelled) {
    FakeBridge bridge;
    bridge.setOverride(Override{.held = true});
    Outcome outcome;
    auto operation = operationInto(outcome, bridgePost(bridge.bridgeURL(), logOnCall));
    operation->start();
    ASSERT_TRUE(runUntil([&] { return bridge.requestCount() == 1; }));
    operation->cancel();
    ASSERT_TRUE(runUntil([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain(), NSURLErrorDomain);
    EXPECT_EQ(outcome.error->code(), NSURLErrorCancelled);
    EXPECT_TRUE(operation->isFinished());
    EXPECT_TRUE(operation->isCancelled());
}

TEST(JSONRequestOperation, HTTPSWithASelfSignedCertificateNeedsTheTrustHook) {
    FakeBridge bridge(FakeBridge::Options{.tls = true});
    const Outcome validated = run(bridgePost(bridge.bridgeURL(), logOnCall));
    ASSERT_TRUE(validated.error);
    EXPECT_EQ(validated.error->domain(), NSURLErrorDomain);
    EXPECT_EQ(validated.error->code(), NSURLErrorServerCertificateUntrusted);
    EXPECT_NE(validated.error->localizedDescription().find("127.0.0.1"), std::string::npos);

    // What the bridge client installs when certificate validation is switched off.
    Outcome trusted;
    auto operation = operationInto(trusted, bridgePost(bridge.bridgeURL(), logOnCall));
    operation->setAuthenticationAgainstProtectionSpaceBlock([](NSURLConnection&, const NSURLProtectionSpace&) { return true; });
    operation->setAuthenticationChallengeBlock([](NSURLConnection&, NSURLAuthenticationChallenge& challenge) {
        if (challenge.protectionSpace().authenticationMethod == NSURLAuthenticationMethodServerTrust)
            challenge.useCredential(NSURLCredential::credentialForTrust());
    });
    operation->start();
    ASSERT_TRUE(runUntil([&] { return trusted.done; }));
    ASSERT_TRUE(trusted.succeeded) << (trusted.error ? trusted.error->description() : "");
    EXPECT_EQ(trusted.JSON["Success"], Value(true));
}

TEST(JSONRequestOperation, MatrixRepliesArePagedByTheRequest) {
    FakeBridge bridge;
    const std::string secondPage =
        R"({"Type":"Dornvale.Bridge.MySql.Table, Dornvale.Bridge.MySql","Method":"Execute","PageSize":10,)"
        R"("Tables":[{"Name":"Tables","Page":3,"PageSize":10,"Filters":[],"Sorts":[]}]})";
    const Outcome outcome = run(bridgePost(bridge.matrixURL(), secondPage));
    ASSERT_TRUE(outcome.succeeded);
    const Value& table = outcome.JSON["Tables"][0];
    EXPECT_EQ(table["CurrentPage"], Value(3));
    EXPECT_EQ(table["TotalPages"], Value(3));
    ASSERT_EQ(table["Rows"].count(), 5u);
    EXPECT_EQ(table["Rows"][0]["Order"], Value(21));
}

}  // namespace

namespace {

// A completion block that reaches the processing queue while exit() destroys the program's
// statics. The child process's exit handler, registered before the queue was first asked for,
// runs after the statics made since are gone: only then does it let the completion go on.
std::atomic<bool> completionWaiting{false};
std::atomic<bool> exitHandlerRan{false};
std::atomic<bool> bodyBeingParsed{false};
std::mutex* const exitMutex = new std::mutex();  // guards nothing but the waits below
std::condition_variable* const exitChanged = new std::condition_variable();

// From the exit handler: lets the held thread go on, and gives it the time to reach the flag.
void goOnUntil(const std::atomic<bool>& reached) {
    std::unique_lock lock(*exitMutex);
    exitHandlerRan = true;
    exitChanged->notify_all();
    exitChanged->wait_for(lock, std::chrono::duration<double>(scaledSeconds(10)), [&] { return reached.load(); });
}

void letTheCompletionGoOn() { goOnUntil(bodyBeingParsed); }

class CompletionHeldUntilExit final : public JSONRequestOperation {
public:
    using JSONRequestOperation::JSONRequestOperation;
    std::optional<NSError> error() const override {
        // The completion block asks first, on a pool thread.
        if (!DispatchQueue::isMainThread() && !completionWaiting.exchange(true)) {
            std::unique_lock lock(*exitMutex);
            exitChanged->wait(lock, [] { return exitHandlerRan.load(); });
        }
        return JSONRequestOperation::error();
    }
};

// Tells that the body reached the processing queue, and keeps that thread there until the end.
class ParkingReader final : public JSONElementReader {
public:
    bool readsElementsOf(Path) override {
        std::unique_lock lock(*exitMutex);
        bodyBeingParsed = true;
        exitChanged->notify_all();
        exitChanged->wait(lock, [] { return false; });
        return false;
    }
    void readElement(Path, Value) override {}
};

TEST(JSONRequestOperationDeathTest, ACompletionThatComesWhileTheProgramExitsStillFindsTheProcessingQueue) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(letTheCompletionGoOn);
            JSONRequestOperation::processingQueue();
            FakeBridge bridge;
            auto operation = std::make_shared<CompletionHeldUntilExit>(bridgePost(bridge.matrixURL(), tablesCall));
            operation->setJSONElementReader(std::make_shared<ParkingReader>());
            operation->setCompletionBlockWithSuccess(nullptr, nullptr);
            operation->start();
            operation.reset();
            (void)runUntil([] { return completionWaiting.load(); });  // the exit status says
            std::exit(completionWaiting ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

// Rows read while the program ends: the reader goes on with the first row once the end has
// begun (or, were nothing waiting for it, once exit() has destroyed the statics made after the
// exit handler was registered, such as the rows' property tables).
std::atomic<bool> rowsBeingRead{false};
std::atomic<bool> rowsRead{false};

void letTheRowsGoOn() { goOnUntil(rowsRead); }

class RowsReadAcrossTheEnd final : public JSONElementReader {
public:
    bool readsElementsOf(Path array) override { return rows.readsElementsOf(array); }
    void readElement(Path array, Value element) override {
        if (!rowsBeingRead.exchange(true))
            while (!exitHandlerRan && !ThreadPool::shared().isStopped()) std::this_thread::yield();
        rows.readElement(array, std::move(element));
        rowsRead = true;
        exitChanged->notify_all();
    }
    MatrixRowsReader rows;
};

TEST(JSONRequestOperationDeathTest, RowsStillBeingReadWhenTheProgramEndsAreReadBeforeWhatTheyUseIsDestroyed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(letTheRowsGoOn);
            FakeBridge bridge;
            auto operation = JSONRequestOperation::JSONRequestOperationWithRequest(bridgePost(bridge.matrixURL(), tablesCall),
                                                                                   nullptr, nullptr);
            operation->setJSONElementReader(std::make_shared<RowsReadAcrossTheEnd>());
            operation->start();
            (void)runUntil([] { return rowsBeingRead.load(); });  // the exit status says
            ProcessEnd::exit(rowsBeingRead ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
