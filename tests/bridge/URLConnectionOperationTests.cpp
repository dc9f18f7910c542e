#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "bridge/HTTPRequestOperation.h"
#include "bridge/ResponseBodyStream.h"
#include "bridge/URLConnectionOperation.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/net/NSURLError.h"
#include "platform/net/NetworkThread.h"
#include "tests/bridge/Outcome.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using Override = FakeBridge::Override;

// Runs an operation to its end; answers whether its completion block ran (once).
bool runToCompletion(const URLConnectionOperationPtr& operation, std::atomic<int>& completions) {
    operation->setCompletionBlock([&completions] { ++completions; });
    operation->start();
    return runUntil([&] { return completions.load() > 0; });
}

std::size_t threadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// Records on which threads the connection's delegate is called, and in what order.
class RecordingOperation final : public HTTPRequestOperation {
public:
    using HTTPRequestOperation::HTTPRequestOperation;

    std::mutex mutex;  // guards both members
    std::set<std::thread::id> threads;
    std::vector<std::string> events;

private:
    void note(const std::string& event) {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
        if (events.empty() || events.back() != event) events.push_back(event);
    }
    void connectionDidReceiveResponse(NSURLConnection& connection, const NSURLResponsePtr& response) override {
        note("response");
        HTTPRequestOperation::connectionDidReceiveResponse(connection, response);
    }
    void connectionDidReceiveData(NSURLConnection& connection, const std::uint8_t* bytes, std::size_t length) override {
        note("data");
        HTTPRequestOperation::connectionDidReceiveData(connection, bytes, length);
    }
    void connectionDidFinishLoading(NSURLConnection& connection) override {
        note("finish");
        HTTPRequestOperation::connectionDidFinishLoading(connection);
    }
    void connectionDidFailWithError(NSURLConnection& connection, const NSError& error) override {
        note("fail");
        HTTPRequestOperation::connectionDidFailWithError(connection, error);
    }
};

TEST(URLConnectionOperation, TwoHundredConcurrentCallsAllCompleteOnTheOneNetworkThread) {
    FakeBridge bridge;
    const std::size_t threadsBefore = threadCount();
    std::vector<std::shared_ptr<RecordingOperation>> operations;
    std::atomic<int> completed{0};
    std::size_t busiest = 0;
    for (int i = 0; i < 200; ++i) {
        auto operation = std::make_shared<RecordingOperation>(bridgePost(bridge.matrixURL(), tablesCall));
        operation->setCompletionBlock([&completed] { ++completed; });
        operations.push_back(operation);
    }
    for (const auto& operation : operations) operation->start();
    ASSERT_TRUE(runUntil(
        [&] {
            busiest = std::max(busiest, threadCount());
            return completed.load() == 200;
        }));

    std::set<std::thread::id> threads;
    for (const auto& operation : operations) {
        EXPECT_FALSE(operation->error()) << operation->error()->description();
        EXPECT_EQ(operation->HTTPResponse()->statusCode(), 200);
        std::lock_guard lock(operation->mutex);
        EXPECT_EQ(operation->events, (std::vector<std::string>{"response", "data", "finish"}));
        threads.insert(operation->threads.begin(), operation->threads.end());
    }
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(*threads.begin(), NetworkThread::shared().threadId());
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
    EXPECT_EQ(bridge.requestCount(), 200u);
    // No thread per request: the server's pool, the dispatch pool and the network thread.
    EXPECT_LT(busiest, threadsBefore + 40);
}

TEST(URLConnectionOperation, StartsOnceAndReportsItsStatesInOrder) {
    FakeBridge bridge;
    auto operation = std::make_shared<HTTPRequestOperation>(bridgePost(bridge.bridgeURL(), logOnCall));
    std::vector<std::string> changes;
    operation->addObserver([&changes](const std::string& keyPath, bool prior) {
        if (!prior) changes.push_back(keyPath);
    });
    int started = 0;
    int finished = 0;
    auto& center = NSNotificationCenter::defaultCenter();
    const auto startToken = center.addObserverForName(OperationStartedNotification, operation.get(), [&](const NSNotification&) { ++started; });
    const auto finishToken = center.addObserverForName(OperationFinishedNotification, operation.get(), [&](const NSNotification&) { ++finished; });
    EXPECT_TRUE(operation->isReady());

    std::atomic<int> completions{0};
    operation->setCompletionBlock([&completions] { ++completions; });
    operation->start();
    operation->start();
    ASSERT_TRUE(runUntil([&] { return completions.load() == 1 && finished == 1; }));
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(bridge.requestCount(), 1u);
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(operation->completionBlock());  // cleared after its one run
    // Finished is final: a late start or cancel changes nothing.
    operation->start();
    operation->cancel();
    EXPECT_FALSE(operation->isCancelled());
    EXPECT_FALSE(operation->error());
    ASSERT_TRUE(runUntilIdle([&] { return bridge.answeredAll(); }));
    EXPECT_EQ(bridge.requestCount(), 1u);
    EXPECT_EQ(changes, (std::vector<std::string>{"isReady", "isExecuting", "isExecuting", "isFinished"}));
    center.removeObserver(startToken);
    center.removeObserver(finishToken);
}

TEST(URLConnectionOperation, CancelledBeforeStartFinishesWithoutSendingAnything) {
    FakeBridge bridge;
    auto operation = std::make_shared<HTTPRequestOperation>(bridgePost(bridge.bridgeURL(), logOnCall));
    operation->cancel();
    EXPECT_TRUE(operation->isCancelled());
    ASSERT_TRUE(runUntil([&] { return operation->error().has_value(); }));
    EXPECT_EQ(operation->error()->code(), NSURLErrorCancelled);
    EXPECT_EQ(operation->error()->userInfo().get(NSURLErrorFailingURLErrorKey), Value(bridge.bridgeURL()));
    EXPECT_FALSE(operation->isFinished());

    std::atomic<int> completions{0};
    ASSERT_TRUE(runToCompletion(operation, completions));
    ASSERT_TRUE(runUntilIdle([&] { return bridge.answeredAll(); }));
    EXPECT_EQ(completions.load(), 1);
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(bridge.requestCount(), 0u);
}

TEST(URLConnectionOperation, ABodyPastTheMemoryLimitFailsInsteadOfBeingCut) {
    FakeBridge bridge;
    bridge.setOverride(Override{.body = std::string(64 * 1024, 'x')});
    // The platform's memory stream, and the one a body gathers in by default (which makes room
    // for the announced length, beyond its maximum here).
    const NSOutputStreamPtr streams[] = {NSOutputStream::outputStreamToMemory(16 * 1024), std::make_shared<ResponseBodyStream>(16 * 1024)};
    for (const NSOutputStreamPtr& stream : streams) {
        auto operation = std::make_shared<HTTPRequestOperation>(bridgePost(bridge.bridgeURL(), logOnCall));
        operation->setOutputStream(stream);
        std::atomic<int> completions{0};
        ASSERT_TRUE(runToCompletion(operation, completions));
        ASSERT_TRUE(operation->error());
        EXPECT_EQ(operation->error()->domain(), NSURLErrorDomain);
        EXPECT_EQ(operation->error()->code(), NSURLErrorDataLengthExceedsMaximum);
        EXPECT_EQ(operation->error()->localizedDescription(), "resource exceeds maximum size");
        EXPECT_FALSE(operation->responseData());
        ASSERT_TRUE(stream->streamError());
        EXPECT_EQ(stream->streamError()->code(), EFBIG);
        EXPECT_LE(stream->lengthWrittenToMemory(), 16u * 1024);
    }
}

TEST(URLConnectionOperation, AFileThatCannotBeWrittenFailsTheOperation) {
    FakeBridge bridge;
    auto operation = std::make_shared<HTTPRequestOperation>(bridgePost(bridge.bridgeURL(), logOnCall));
    // Every write to /dev/full fails: the disk is full.
    operation->setOutputStream(NSOutputStream::outputStreamToFileAtPath("/dev/full", false));
    std::atomic<int> completions{0};
    ASSERT_TRUE(runToCompletion(operation, completions));
    ASSERT_TRUE(operation->error());
    EXPECT_EQ(operation->error()->code(), NSURLErrorCannotWriteToFile);
}

TEST(URLConnectionOperation, ABodyWrittenToAFileArrivesWhole) {
    FakeBridge bridge;
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/reply.json";
    auto operation = std::make_shared<HTTPRequestOperation>(bridgePost(bridge.matrixURL(), tablesCall));
    operation->setOutputStream(NSOutputStream::outputStreamToFileAtPath(path, false));
    std::atomic<int> completions{0};
    ASSERT_TRUE(runToCompletion(operation, completions));
    ASSERT_FALSE(operation->error());
    EXPECT_FALSE(operation->responseData());  // not a memory stream
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Value::fromJSON(text)["Tables"][0]["Rows"].count(), 10u);
    EXPECT_EQ(operation->totalBytesRead(), std::int64_t(text.size()));
}

TEST(URLConnectionOperation, AStreamedBodyGoesOutWithUploadProgress) {
    FakeBridge bridge;
    const std::string body = logOnCall + std::string(200 * 1024, ' ');
    NSURLRequest request = bridgePost(bridge.bridgeURL(), "");
    std::size_t offset = 0;
    request.setHTTPBodyStream(NSInputStream::inputStreamWithReader(
        [body, offset](std::uint8_t* buffer, std::size_t capacity) mutable -> std::ptrdiff_t {
            const std::size_t count = std::min(capacity, body.size() - offset);
            std::memcpy(buffer, body.data() + offset, count);
            offset += count;
            return std::ptrdiff_t(count);
        },
        std::int64_t(body.size())));
    auto operation = std::make_shared<HTTPRequestOperation>(request);
    std::int64_t lastTotal = 0;
    std::int64_t expected = 0;
    std::int64_t summed = 0;
    operation->setUploadProgressBlock([&](std::int64_t step, std::int64_t total, std::int64_t totalExpected) {
        summed += step;
        lastTotal = total;
        expected = totalExpected;
    });
    std::atomic<int> completions{0};
    ASSERT_TRUE(runToCompletion(operation, completions));
    ASSERT_FALSE(operation->error());
    runUntil([&] { return lastTotal == std::int64_t(body.size()); });
    EXPECT_EQ(lastTotal, std::int64_t(body.size()));
    EXPECT_EQ(summed, std::int64_t(body.size()));
    EXPECT_EQ(expected, std::int64_t(body.size()));
    ASSERT_EQ(bridge.requestCount(), 1u);
    EXPECT_EQ(bridge.requests()[0].body, body);
}

TEST(URLConnectionOperation, RedirectsAreFollowedOrRefusedByTheOperation) {
    FakeBridge bridge;
    // A 307 keeps the method and the body: the matrix endpoint answers the same call.
    const Override redirect{.status = 307, .body = "", .headers = {{"Location", "/api/BridgeMatrix"}}, .times = 1};
    bridge.setOverride(redirect);
    std::atomic<int> completions{0};
    auto followed = std::make_shared<HTTPRequestOperation>(bridgePost(bridge.bridgeURL(), tablesCall));
    ASSERT_TRUE(runToCompletion(followed, completions));
    ASSERT_FALSE(followed->error()) << followed->error()->description();
    EXPECT_EQ(followed->HTTPResponse()->URL().absoluteString(), bridge.matrixURL());
    const auto requests = bridge.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, "/api/BridgeMatrix");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, tablesCall);

    bridge.setOverride(redirect);
    completions = 0;
    auto refused = std::make_shared<HTTPRequestOperation>(bridgePost(bridge.bridgeURL(), tablesCall));
    refused->setRedirectResponseBlock([](NSURLConnection&, const NSURLRequest&, const NSURLResponsePtr&) { return std::nullopt; });
    ASSERT_TRUE(runToCompletion(refused, completions));
    EXPECT_EQ(refused->HTTPResponse()->statusCode(), 307);
    ASSERT_TRUE(refused->error());
    EXPECT_EQ(refused->error()->code(), -1011);
}

TEST(URLConnectionOperation, PauseThenResumeAsksAgainForWhatIsMissing) {
    FakeBridge bridge;
    bridge.setOverride(Override{.delaySeconds = 5, .times = 1});
    auto operation = std::make_shared<HTTPRequestOperation>(bridgePost(bridge.bridgeURL(), logOnCall));
    std::atomic<int> completions{0};
    operation->setCompletionBlock([&completions] { ++completions; });
    operation->start();
    ASSERT_TRUE(runUntil([&] { return bridge.requestCount() == 1; }));
    operation->pause();
    EXPECT_TRUE(operation->isPaused());
    operation->resume();
    ASSERT_TRUE(runUntil([&] { return completions.load() == 1; }));
    EXPECT_FALSE(operation->error());
    const auto requests = bridge.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].header("Range"), "bytes=0-");
    const auto data = operation->responseData();
    ASSERT_TRUE(data);
    EXPECT_EQ(Value::fromJSON(std::string(data->begin(), data->end()))["Success"], Value(true));
}

TEST(URLConnectionOperation, ResponseTextFollowsTheContentType) {
    struct Case {
        const char* contentType;
        std::string body;
        std::optional<std::string> text;
    };
    const std::vector<Case> cases = {
        {"text/plain", "caf\xe9", "caf\u00e9"},                      // text without a charset: ISO Latin-1
        {"application/json; charset=utf-8", "caf\xc3\xa9", "caf\u00e9"},
        {"application/json", "caf\xe9", std::nullopt},               // UTF-8 by default, and this is not UTF-8
        {"text/plain; charset=unknown-charset", "plain", "plain"},    // an unknown charset reads as UTF-8
        {"text/html; charset=windows-1252", "\x80", "\u20ac"},
    };
    FakeBridge bridge;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType);
        bridge.setOverride(Override{.contentType = c.contentType, .body = c.body});
        auto operation = std::make_shared<HTTPRequestOperation>(bridgePost(bridge.bridgeURL(), logOnCall));
        std::atomic<int> completions{0};
        ASSERT_TRUE(runToCompletion(operation, completions));
        EXPECT_EQ(operation->responseString(), c.text);
    }
}

TEST(URLConnectionOperation, BackgroundTimeRunningOutCancelsTheOperation) {
    FakeBridge bridge;
    bridge.setOverride(Override{.delaySeconds = 5});
    auto operation = std::make_shared<HTTPRequestOperation>(bridgePost(bridge.bridgeURL(), logOnCall));
    bool handlerRan = false;
    operation->setShouldExecuteAsBackgroundTaskWithExpirationHandler([&] { handlerRan = true; });
    EXPECT_NE(operation->backgroundTaskIdentifier(), BackgroundTaskInvalid);
    std::atomic<int> completions{0};
    operation->setCompletionBlock([&completions] { ++completions; });
    operation->start();
    ASSERT_TRUE(runUntil([&] { return bridge.requestCount() == 1; }));
    BackgroundTask::expireAll();
    ASSERT_TRUE(runUntil([&] { return completions.load() == 1; }));
    EXPECT_TRUE(handlerRan);
    EXPECT_EQ(operation->error()->code(), NSURLErrorCancelled);
    EXPECT_EQ(operation->backgroundTaskIdentifier(), BackgroundTaskInvalid);
}

}  // namespace
