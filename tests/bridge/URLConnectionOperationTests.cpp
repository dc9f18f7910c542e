/*
 * Drives the connection operation and its HTTP subclass through whole requests against a
 * FakeBridge server, then compares what the operation reports with what the server received. A
 * typical test scripts the next answer with an Override, builds a request with bridgePost, starts
 * the operation and waits in runUntil until the completion block has raised a counter. Callbacks
 * come from another thread, so results are read after such a wait, and the counters and flags that
 * blocks capture by reference must outlive the run. The archive, copy and cache tests check which
 * parts of an operation survive being stored or duplicated. The password tests also write to the
 * process-wide credential store, and take their entries out again.
 */
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "bridge/HTTPRequestOperation.h"
#include "bridge/JSONRequestOperation.h"
#include "bridge/URLConnectionOperation.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/net/NSURLCredentialStorage.h"
#include "platform/net/NSURLError.h"
#include "platform/net/NetworkThread.h"
#include "platform/net/ResponseBodyStream.h"
#include "tests/bridge/Outcome.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using Override = FakeBridge::Override;

// Runs an operation to its end; answers whether its completion block ran (once).
bool runToCompletion(const URLConnectionOperationPtr& operation, std::atomic<int>& completions) {
    // The counter is captured by reference and is not reset here. A caller that reuses one must
    // set it back to 0 first: with a 1 left over from an earlier run, the wait below would succeed
    // before the new operation had ended. Any completion block set earlier on the operation is
    // replaced.
    operation->setCompletionBlock([&completions] { ++completions; });
    operation->start();
    return runUntil([&] { return completions.load() > 0; });
}

// Linux lists one entry per live thread of the process under /proc/self/task, so counting the
// entries counts the threads at that moment. The number is a snapshot and can change while the
// directory is being read.
std::size_t threadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// Records on which threads the connection's delegate is called, and in what order.
class RecordingOperation final : public HTTPRequestOperation {
public:
    using HTTPRequestOperation::HTTPRequestOperation;

    std::mutex mutex;  // guards both members: noted on the network thread, read by the test
    // A set keeps a thread once however often it calls, so a size of one means that the recorded
    // callbacks came on a single thread.
    std::set<std::thread::id> threads;
    std::vector<std::string> events;

private:
    void note(const std::string& event) {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
        // Repeats in a row are folded: a body that arrives in three pieces is noted as one "data",
        // so the expected list does not depend on how the network splits it. An event out of turn,
        // such as data after finish, still adds an entry and shows up in the comparison.
        if (events.empty() || events.back() != event) events.push_back(event);
    }
    // The overrides only listen: each one notes its event and passes the call on, because the base
    // class does the real work of gathering the reply and ending the operation.
    void connectionDidReceiveResponse(NSURLConnection& connection, const NSURLResponsePtr& response) override {
        note("response");
        HTTPRequestOperation::connectionDidReceiveResponse(connection, response);
    }
    void connectionDidReceiveData(NSURLConnection& connection, const std::uint8_t* bytes, std::size_t length) override {
        note("data");
        HTTPRequestOperation::connectionDidReceiveData(connection, bytes, length);
    }
    // Noted before the base class is called, since that call can end the operation. A test woken
    // by the completion block then finds "finish" already in the list.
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
    // Taken after the server is built, so threads it has already started are part of the baseline
    // and do not count against the allowance of 40 checked at the end.
    const std::size_t threadsBefore = threadCount();
    std::vector<std::shared_ptr<RecordingOperation>> operations;
    std::atomic<int> completed{0};
    std::size_t busiest = 0;
    for (int i = 0; i < 200; ++i) {
        auto operation = std::make_shared<RecordingOperation>(bridgePost(bridge.matrixURL(), tablesCall));
        operation->setCompletionBlock([&completed] { ++completed; });
        operations.push_back(operation);
    }
    // Starting is kept apart from building so that the 200 operations are under way together. The
    // vector holds them until their recordings have been read.
    for (const auto& operation : operations) operation->start();
    ASSERT_TRUE(runUntil(
        [&] {
            // The count is sampled whenever runUntil tests the condition, so a very short-lived
            // thread can slip by between two samples. The bound still tells the designs apart: one
            // thread per request would add up to 200, far beyond 40.
            busiest = std::max(busiest, threadCount());
            return completed.load() == 200;
        }));

    std::set<std::thread::id> threads;
    for (const auto& operation : operations) {
        EXPECT_FALSE(operation->error()) << operation->error()->description();
        EXPECT_EQ(operation->HTTPResponse()->statusCode(), 200);
        std::lock_guard lock(operation->mutex);
        EXPECT_EQ(operation->events, (std::vector<std::string>{"response", "data", "finish"}));
        // Merging the sets of the 200 operations extends the check from one operation to all of
        // them: two operations served by different threads would leave two entries here.
        threads.insert(operation->threads.begin(), operation->threads.end());
    }
    // Fatal on purpose, because the lines below dereference begin(), which is undefined for an
    // empty set.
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
        // Calls with prior set are dropped, so a change announced both before and after it takes
        // effect is listed once.
        if (!prior) changes.push_back(keyPath);
    });
    int started = 0;
    int finished = 0;
    auto& center = NSNotificationCenter::defaultCenter();
    // Passing the operation as the object limits both observers to its own notifications; the
    // center is shared by the whole process.
    const auto startToken = center.addObserverForName(OperationStartedNotification, operation.get(), [&](const NSNotification&) { ++started; });
    const auto finishToken = center.addObserverForName(OperationFinishedNotification, operation.get(), [&](const NSNotification&) { ++finished; });
    EXPECT_TRUE(operation->isReady());

    std::atomic<int> completions{0};
    operation->setCompletionBlock([&completions] { ++completions; });
    operation->start();
    // The second start must have no effect: the checks below still expect one request and one
    // started notification.
    operation->start();
    // Completion and the finished notification are separate signals, so the test waits for both
    // instead of relying on which comes first.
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
    // A request sent by the late start would take time to reach the server, so the test lets
    // things settle before it counts again.
    ASSERT_TRUE(runUntilIdle([&] { return bridge.answeredAll(); }));
    EXPECT_EQ(bridge.requestCount(), 1u);
    // Each state change touches two keys: ready to executing reports isReady and isExecuting, and
    // executing to finished reports isExecuting and isFinished. That is why isExecuting appears
    // twice in a row, once for turning true and once for turning false. The late start and cancel
    // add no fifth entry.
    EXPECT_EQ(changes, (std::vector<std::string>{"isReady", "isExecuting", "isExecuting", "isFinished"}));
    // The handlers refer to counters on this stack frame, while the center lives on after the
    // test, so they have to be taken off before the frame goes.
    center.removeObserver(startToken);
    center.removeObserver(finishToken);
}

TEST(URLConnectionOperation, CancelledBeforeStartFinishesWithoutSendingAnything) {
    FakeBridge bridge;
    auto operation = std::make_shared<HTTPRequestOperation>(bridgePost(bridge.bridgeURL(), logOnCall));
    operation->cancel();
    EXPECT_TRUE(operation->isCancelled());
    // The cancelled flag is set at once, but the error follows later from the network thread and
    // has to be waited for.
    ASSERT_TRUE(runUntil([&] { return operation->error().has_value(); }));
    EXPECT_EQ(operation->error()->code(), NSURLErrorCancelled);
    EXPECT_EQ(operation->error()->userInfo().get(NSURLErrorFailingURLErrorKey), Value(bridge.bridgeURL()));
    // Cancelling alone does not finish an operation that was never started. It still needs its
    // start, which then leads straight to finished and runs the completion block.
    EXPECT_FALSE(operation->isFinished());

    std::atomic<int> completions{0};
    ASSERT_TRUE(runToCompletion(operation, completions));
    // That nothing was sent can only be judged after giving a stray request the time to arrive.
    ASSERT_TRUE(runUntilIdle([&] { return bridge.answeredAll(); }));
    EXPECT_EQ(completions.load(), 1);
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(bridge.requestCount(), 0u);
}

TEST(URLConnectionOperation, ABodyPastTheMemoryLimitFailsInsteadOfBeingCut) {
    FakeBridge bridge;
    // 65536 bytes against a limit of 16384. No times is given, and both passes of the loop below
    // rely on getting this same oversized body.
    bridge.setOverride(Override{.body = std::string(64 * 1024, 'x')});
    // The platform's memory stream, and the one a body gathers in by default (which makes room
    // for the announced length, beyond its maximum here).
    const NSOutputStreamPtr streams[] = {NSOutputStream::outputStreamToMemory(16 * 1024), std::make_shared<ResponseBodyStream>(16 * 1024)};
    for (const NSOutputStreamPtr& stream : streams) {
        auto operation = std::make_shared<HTTPRequestOperation>(bridgePost(bridge.bridgeURL(), logOnCall));
        // Each pass puts its own stream in place of the default one, so the same limit is tried on
        // two kinds of stream.
        operation->setOutputStream(stream);
        std::atomic<int> completions{0};
        ASSERT_TRUE(runToCompletion(operation, completions));
        ASSERT_TRUE(operation->error());
        EXPECT_EQ(operation->error()->domain(), NSURLErrorDomain);
        EXPECT_EQ(operation->error()->code(), NSURLErrorDataLengthExceedsMaximum);
        EXPECT_EQ(operation->error()->localizedDescription(), "resource exceeds maximum size");
        // The part that did fit is not handed out, so a caller cannot mistake a cut body for a
        // whole one.
        EXPECT_FALSE(operation->responseData());
        // Refused as it came, before the stream was asked to take more than it holds.
        EXPECT_FALSE(stream->streamError());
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
    // Opening /dev/full succeeds and writing to it fails, so this covers an error that turns up
    // while the body is being stored, not a path that cannot be opened.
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
    // The file is read as soon as the completion block has run, so the operation must have written
    // out its stream before it reports completion.
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Value::fromJSON(text)["Tables"][0]["Rows"].count(), 10u);
    // The operation counts the bytes it received and the file shows the bytes that were stored.
    // Equal numbers mean nothing was lost or written twice on the way to disk.
    EXPECT_EQ(operation->totalBytesRead(), std::int64_t(text.size()));
}

TEST(URLConnectionOperation, AStreamedBodyGoesOutWithUploadProgress) {
    FakeBridge bridge;
    // The padding adds 204800 bytes, and the same string serves below as the measure for the
    // progress totals and for the body that the server received.
    const std::string body = logOnCall + std::string(200 * 1024, ' ');
    NSURLRequest request = bridgePost(bridge.bridgeURL(), "");
    std::size_t offset = 0;
    request.setHTTPBodyStream(NSInputStream::inputStreamWithReader(
        [body, offset](std::uint8_t* buffer, std::size_t capacity) mutable -> std::ptrdiff_t {
            // Hands out at most capacity bytes per call and returns 0 once the body is used up,
            // which ends the stream. With a 10-byte body and a capacity of 4 the calls return 4,
            // 4, 2 and then 0. The lambda advances its own copy of offset, so the one outside
            // stays 0.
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
        // Adding up the steps checks them against the running total: steps of 3 and 4 must go with
        // totals of 3 and 7. A step reported twice or left out would make the sum differ from the
        // body's size.
        summed += step;
        lastTotal = total;
        expected = totalExpected;
    });
    std::atomic<int> completions{0};
    ASSERT_TRUE(runToCompletion(operation, completions));
    ASSERT_FALSE(operation->error());
    // Progress may be delivered after the completion block has run, so the last total is waited
    // for and not just read.
    EXPECT_TRUE(runUntil([&] { return lastTotal == std::int64_t(body.size()); })) << "last total " << lastTotal;
    EXPECT_EQ(summed, std::int64_t(body.size()));
    EXPECT_EQ(expected, std::int64_t(body.size()));
    ASSERT_EQ(bridge.requestCount(), 1u);
    EXPECT_EQ(bridge.requests()[0].body, body);
}

TEST(URLConnectionOperation, RedirectsAreFollowedOrRefusedByTheOperation) {
    FakeBridge bridge;
    // A 307 keeps the method and the body: the matrix endpoint answers the same call.
    const Override redirect{.status = 307, .body = "", .headers = {{"Location", "/api/BridgeMatrix"}}, .times = 1};
    // The override is used up by the first request, so the request to the new location gets the
    // server's regular answer instead of a second redirect.
    bridge.setOverride(redirect);
    std::atomic<int> completions{0};
    auto followed = std::make_shared<HTTPRequestOperation>(bridgePost(bridge.bridgeURL(), tablesCall));
    ASSERT_TRUE(runToCompletion(followed, completions));
    ASSERT_FALSE(followed->error()) << followed->error()->description();
    // The operation keeps the response of the last hop. The Location header is relative and is
    // resolved against the address of the first request, which gives the full matrix address.
    EXPECT_EQ(followed->HTTPResponse()->URL().absoluteString(), bridge.matrixURL());
    const auto requests = bridge.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, "/api/BridgeMatrix");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, tablesCall);

    // The first half used up the single redirect, so it is armed again, and the counter goes back
    // to 0 because runToCompletion waits for it to rise above that.
    bridge.setOverride(redirect);
    completions = 0;
    auto refused = std::make_shared<HTTPRequestOperation>(bridgePost(bridge.bridgeURL(), tablesCall));
    // Answering std::nullopt means the new request is not made. The 307 then becomes the final
    // response, and the operation fails with the same code that the 500 case in the archiving test
    // expects.
    refused->setRedirectResponseBlock([](NSURLConnection&, const NSURLRequest&, const NSURLResponsePtr&) { return std::nullopt; });
    ASSERT_TRUE(runToCompletion(refused, completions));
    EXPECT_EQ(refused->HTTPResponse()->statusCode(), 307);
    ASSERT_TRUE(refused->error());
    EXPECT_EQ(refused->error()->code(), -1011);
}

TEST(URLConnectionOperation, PauseThenResumeAsksAgainForWhatIsMissing) {
    FakeBridge bridge;
    // The server takes the first request but holds back its answer, which keeps the operation
    // running until it is paused. The override covers one request, so the one sent on resume is
    // answered.
    bridge.setOverride(Override{.held = true, .times = 1});
    auto operation = std::make_shared<HTTPRequestOperation>(bridgePost(bridge.bridgeURL(), logOnCall));
    std::atomic<int> completions{0};
    operation->setCompletionBlock([&completions] { ++completions; });
    operation->start();
    // Makes sure that the pause meets a request already at the server. An earlier pause could
    // leave one request in total instead of the two expected below.
    ASSERT_TRUE(runUntil([&] { return bridge.requestCount() == 1; }));
    operation->pause();
    EXPECT_TRUE(operation->isPaused());
    operation->resume();
    // Still exactly one completion: pausing ends the first connection but not the operation.
    ASSERT_TRUE(runUntil([&] { return completions.load() == 1; }));
    EXPECT_FALSE(operation->error());
    const auto requests = bridge.requests();
    ASSERT_EQ(requests.size(), 2u);
    // No byte of the reply had arrived before the pause, so the range starts at 0 and asks for the
    // whole body.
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
    // The bytes in the first and third rows are the same. 0xE9 is a complete character in Latin-1,
    // but in UTF-8 it opens a three-byte sequence that never continues here, so one row gives text
    // and the other gives none. The expected strings are compared as UTF-8.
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
        // Compares optionals, so the row without text passes only if the operation gives no string
        // at all; an empty string would fail it.
        EXPECT_EQ(operation->responseString(), c.text);
    }
}

TEST(URLConnectionOperation, BackgroundTimeRunningOutCancelsTheOperation) {
    FakeBridge bridge;
    // No times is given, so the request stays unanswered and the expiry below is what ends the
    // operation.
    bridge.setOverride(Override{.held = true});
    auto operation = std::make_shared<HTTPRequestOperation>(bridgePost(bridge.bridgeURL(), logOnCall));
    bool handlerRan = false;
    // Setting the handler is enough to begin the background task: the identifier is already valid
    // before the operation starts.
    operation->setShouldExecuteAsBackgroundTaskWithExpirationHandler([&] { handlerRan = true; });
    EXPECT_NE(operation->backgroundTaskIdentifier(), BackgroundTaskInvalid);
    std::atomic<int> completions{0};
    operation->setCompletionBlock([&completions] { ++completions; });
    operation->start();
    ASSERT_TRUE(runUntil([&] { return bridge.requestCount() == 1; }));
    // Plays the part of the system announcing that background time is up. The operation must then
    // run the handler, cancel itself and give the task back, which shows as the invalid
    // identifier.
    BackgroundTask::expireAll();
    ASSERT_TRUE(runUntil([&] { return completions.load() == 1; }));
    EXPECT_TRUE(handlerRan);
    EXPECT_EQ(operation->error()->code(), NSURLErrorCancelled);
    EXPECT_EQ(operation->backgroundTaskIdentifier(), BackgroundTaskInvalid);
}

// ----- Archiving and copying -----

// Waits until a cancelled operation has its cancellation error (set on the network thread).
void cancelNow(const URLConnectionOperationPtr& operation) {
    operation->cancel();
    // A failed ASSERT_TRUE leaves only this helper, not the test that called it. A caller that
    // must not go on has to ask HasFatalFailure afterwards.
    ASSERT_TRUE(runUntil([&] { return operation->error().has_value(); }));
}

TEST(URLConnectionOperation, AnArchivedOperationDecodesReadyWithWhatItHadReceived) {
    struct Case {
        const char* name;
        std::optional<Override> override;
        // Brings the operation where it is archived.
        std::function<void(const URLConnectionOperationPtr&, FakeBridge&)> before;
        bool finished;  // had its response and body
        bool cancelled;
        std::optional<long> errorCode;
        std::optional<std::string> range;  // the archived request's Range header, when it asks for the rest
    };
    // Takes a bridge it does not use so that it fits the type of Case::before.
    const auto runIt = [](const URLConnectionOperationPtr& operation, FakeBridge&) {
        std::atomic<int> completions{0};
        ASSERT_TRUE(runToCompletion(operation, completions));
    };
    const std::vector<Case> cases = {
        {"never started", std::nullopt, [](const URLConnectionOperationPtr&, FakeBridge&) {}, false, false, std::nullopt, std::nullopt},
        {"finished", std::nullopt, runIt, true, false, std::nullopt, std::nullopt},
        {"failed with a 500", Override{.status = 500, .body = "{}"}, runIt, true, false, -1011, std::nullopt},
        {"cancelled before it started", std::nullopt, [](const URLConnectionOperationPtr& operation, FakeBridge&) { cancelNow(operation); },
         false, true, NSURLErrorCancelled, std::nullopt},
        // Archiving pauses it first: written as ready, to ask again for the rest.
        {"running", Override{.held = true, .times = 1},
         [](const URLConnectionOperationPtr& operation, FakeBridge& bridge) {
             operation->start();
             ASSERT_TRUE(runUntil([&] { return bridge.requestCount() == 1; }));
         },
         false, false, std::nullopt, "bytes=0-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBridge bridge;
        bridge.setOverride(c.override);
        auto operation = std::make_shared<HTTPRequestOperation>(bridgePost(bridge.bridgeURL(), logOnCall));
        c.before(operation, bridge);
        // The steps in before can fail inside their own functions. Without this check the loop
        // would go on to archive an operation that never reached the state the case describes.
        if (::testing::Test::HasFatalFailure()) return;

        NSCoder archive;
        // Encoding acts on the operation itself: one that is running gets paused, which also puts
        // the Range header on its request. The comparisons below therefore read the original after
        // this call.
        operation->encodeWithCoder(archive);
        EXPECT_FALSE(operation->isExecuting());
        // The order of the keys is compared too. Optional entries appear only when there is
        // something to store: an operation never started writes request, state, isCancelled and
        // totalBytesRead, while the one that failed with a 500 writes all seven keys.
        std::vector<std::string> keys = {"request", "state", "isCancelled"};
        if (c.finished) keys.push_back("response");
        if (c.errorCode) keys.push_back("error");
        if (c.finished) keys.push_back("responseData");
        keys.push_back("totalBytesRead");
        EXPECT_EQ(archive.archive().keys(), keys);
        // Only two of the states are expected in an archive. Running and cancelled operations are
        // both written as Ready, and cancellation is told by its own key.
        EXPECT_EQ(archive.decodeInt64ForKey("state"), c.finished ? URLConnectionOperation::Finished : URLConnectionOperation::Ready);

        const auto decoded = URLConnectionOperation::initWithCoder<HTTPRequestOperation>(archive);
        ASSERT_TRUE(decoded);
        // Holds for an archive written as Finished as well: the decoded operation brings its old
        // response and body along but can be started again.
        EXPECT_TRUE(decoded->isReady());
        EXPECT_EQ(decoded->isCancelled(), c.cancelled);
        EXPECT_EQ(decoded->request().URL(), operation->request().URL());
        EXPECT_EQ(decoded->request().HTTPMethod(), "POST");
        EXPECT_EQ(decoded->request().HTTPBody(), operation->request().HTTPBody());
        EXPECT_EQ(decoded->request().allHTTPHeaderFields(), operation->request().allHTTPHeaderFields());
        if (c.range) {
            EXPECT_EQ(decoded->request().valueForHTTPHeaderField("Range"), c.range);
        }
        EXPECT_EQ(decoded->request().timeoutInterval(), operation->request().timeoutInterval());
        EXPECT_EQ(decoded->totalBytesRead(), operation->totalBytesRead());
        if (c.finished) {
            ASSERT_TRUE(decoded->HTTPResponse());
            EXPECT_EQ(decoded->HTTPResponse()->statusCode(), operation->HTTPResponse()->statusCode());
            EXPECT_EQ(decoded->HTTPResponse()->allHeaderFields(), operation->HTTPResponse()->allHeaderFields());
            EXPECT_EQ(decoded->responseString(), operation->responseString());
            ASSERT_TRUE(decoded->responseData());
            EXPECT_EQ(*decoded->responseData(), *operation->responseData());
        } else {
            EXPECT_FALSE(decoded->response());
        }
        EXPECT_EQ(decoded->error().has_value(), c.errorCode.has_value());
        if (c.errorCode && decoded->error()) {
            EXPECT_EQ(decoded->error()->code(), *c.errorCode);
        }

        // Ready: it runs again (a cancelled one ends without sending anything).
        bridge.setOverride(std::nullopt);
        // Lets go of the reply still held back in the running case, so that no earlier request is
        // left waiting when the server is asked whether it has answered all.
        bridge.releaseHeld();
        // Counted from here because the cases differ in what they sent before: the running one
        // goes from 1 to 2, the one never started from 0 to 1, and the cancelled one stays at 0.
        const std::size_t sent = bridge.requestCount();
        std::atomic<int> completions{0};
        ASSERT_TRUE(runToCompletion(decoded, completions));
        ASSERT_TRUE(runUntilIdle([&] { return bridge.answeredAll(); }));
        EXPECT_EQ(bridge.requestCount(), sent + (c.cancelled ? 0 : 1));
        if (c.range) {
            EXPECT_EQ(bridge.requests().back().header("Range"), c.range);
        }
    }

    // An archive without a request decodes to nothing.
    EXPECT_FALSE(URLConnectionOperation::initWithCoder(NSCoder(Dictionary{{"state", Value(1)}})));
    // A request entry alone is not enough: this one has a URL that does not parse, so there is
    // nothing to build an operation from.
    EXPECT_FALSE(URLConnectionOperation::initWithCoder(NSCoder(Dictionary{{"request", Value::dictionary({{"URL", Value("not a url")}})}})));
}

// An HTTP operation that answers the cache question where a test can ask it.
class CacheAskedOperation final : public HTTPRequestOperation {
public:
    using HTTPRequestOperation::HTTPRequestOperation;
    using URLConnectionOperation::connectionWillCacheResponse;

protected:
    // Gives copies this class instead of HTTPRequestOperation. The copying test depends on it, as
    // it casts the copy back to this type to reach the cache hook.
    URLConnectionOperationPtr operationOfSameClass(NSURLRequest request) const override {
        return std::make_shared<CacheAskedOperation>(std::move(request));
    }
};

NSCachedURLResponse proposedCache(const std::string& url) {
    // The URL must parse, as the result is dereferenced unchecked. The policy starts as Allowed so
    // that a block's change to it can be seen.
    auto response = std::make_shared<const NSHTTPURLResponse>(*NSURL::URLWithString(url), 200, HTTPHeaderFields{});
    return NSCachedURLResponse{response, std::make_shared<const Bytes>(Bytes{'o', 'k'}), {}, NSURLCacheStoragePolicy::Allowed};
}

TEST(URLConnectionOperation, TheCacheHookDecidesWhatACacheWouldKeep) {
    const std::string url = "http://127.0.0.1:1/page";
    const NSCachedURLResponse proposal = proposedCache(url);
    // The connection only fills the hook's first argument, so it gets no delegate. The test calls
    // the hook itself and needs no server.
    auto connection = NSURLConnection::connectionWithRequest(NSURLRequest(*NSURL::URLWithString(url)), nullptr);

    auto plain = std::make_shared<CacheAskedOperation>(NSURLRequest(*NSURL::URLWithString(url)));
    const auto kept = plain->connectionWillCacheResponse(*connection, proposal);
    ASSERT_TRUE(kept);
    // These compare shared pointers, so the proposal's own response and data must come back, not
    // equal copies.
    EXPECT_EQ(kept->response, proposal.response);
    EXPECT_EQ(kept->data, proposal.data);

    auto cancelled = std::make_shared<CacheAskedOperation>(NSURLRequest(*NSURL::URLWithString(url)));
    cancelNow(cancelled);
    // Without a block the state decides: a cancelled operation keeps nothing, while the plain one
    // above let the proposal through.
    EXPECT_FALSE(cancelled->connectionWillCacheResponse(*connection, proposal));

    // The block's answer, whatever the state.
    cancelled->setCacheResponseBlock([](NSURLConnection&, const NSCachedURLResponse& cachedResponse) {
        NSCachedURLResponse memoryOnly = cachedResponse;
        memoryOnly.storagePolicy = NSURLCacheStoragePolicy::AllowedInMemoryOnly;
        return std::optional<NSCachedURLResponse>(memoryOnly);
    });
    const auto changed = cancelled->connectionWillCacheResponse(*connection, proposal);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->storagePolicy, NSURLCacheStoragePolicy::AllowedInMemoryOnly);
    // The reverse of the case before: this operation is not cancelled and would keep the proposal,
    // yet the block's std::nullopt wins.
    plain->setCacheResponseBlock([](NSURLConnection&, const NSCachedURLResponse&) { return std::nullopt; });
    EXPECT_FALSE(plain->connectionWillCacheResponse(*connection, proposal));
}

TEST(URLConnectionOperation, ACopyIsANewOperationOfTheSameClassWithTheHooksOnly) {
    FakeBridge bridge;
    auto original = std::make_shared<CacheAskedOperation>(bridgePost(bridge.bridgeURL(), logOnCall));
    // The original is never started here. The copies share its blocks and therefore these
    // counters, so any count comes from a copy.
    std::atomic<int> uploads{0}, downloads{0}, spaces{0}, challenges{0}, redirects{0}, completions{0};
    original->setUploadProgressBlock([&](std::int64_t, std::int64_t, std::int64_t) { ++uploads; });
    original->setDownloadProgressBlock([&](std::int64_t, std::int64_t, std::int64_t) { ++downloads; });
    original->setAuthenticationAgainstProtectionSpaceBlock([&](NSURLConnection&, const NSURLProtectionSpace&) {
        // Answering true is what lets the challenge go on to the challenge block below, so each
        // password request should raise both counters.
        ++spaces;
        return true;
    });
    original->setAuthenticationChallengeBlock([&](NSURLConnection&, NSURLAuthenticationChallenge& challenge) {
        ++challenges;
        challenge.useCredential(NSURLCredential::credentialWithUser("admin", "secret"));
    });
    original->setRedirectResponseBlock([&](NSURLConnection&, const NSURLRequest& request, const NSURLResponsePtr&) {
        ++redirects;
        return std::optional<NSURLRequest>(request);
    });
    original->setCacheResponseBlock([](NSURLConnection&, const NSCachedURLResponse&) { return std::nullopt; });
    // From here on come settings that a copy must not take over, each given a value unlike the
    // default so that a leak would show below.
    original->setCredential(NSURLCredential::credentialWithUser("someone", "else"));
    original->setUserInfo(Dictionary{{"mine", Value(true)}});
    original->setCompletionBlock([&] { ++completions; });
    original->setShouldUseCredentialStorage(false);
    original->setOutputStream(NSOutputStream::outputStreamToMemory());

    const URLConnectionOperationPtr copy = original->copy();
    auto sameClass = std::dynamic_pointer_cast<CacheAskedOperation>(copy);
    ASSERT_TRUE(sameClass);
    EXPECT_NE(copy, original);
    EXPECT_TRUE(copy->isReady());
    EXPECT_EQ(copy->request().URL(), original->request().URL());
    EXPECT_EQ(copy->request().HTTPBody(), original->request().HTTPBody());
    EXPECT_FALSE(copy->credential());
    EXPECT_TRUE(copy->userInfo().empty());
    EXPECT_FALSE(copy->completionBlock());
    EXPECT_TRUE(copy->shouldUseCredentialStorage());
    // The copy needs a stream of its own, or the replies of both operations would be written into
    // the same one.
    EXPECT_NE(copy->outputStream(), original->outputStream());
    auto connection = NSURLConnection::connectionWithRequest(copy->request(), nullptr);
    // By default an operation that is not cancelled keeps the proposal, so the refusal here shows
    // that the cache block was carried over.
    EXPECT_FALSE(sameClass->connectionWillCacheResponse(*connection, proposedCache(bridge.bridgeURL())));

    // A redirect, then a password asked for: each hook of the copy hears of it.
    bridge.setOverride(Override{.status = 307, .body = "", .headers = {{"Location", "/api/Bridge?again"}}, .times = 1});
    std::atomic<int> copyCompletions{0};
    ASSERT_TRUE(runToCompletion(copy, copyCompletions));
    ASSERT_FALSE(copy->error()) << copy->error()->description();
    EXPECT_EQ(redirects.load(), 1);
    bridge.setOverride(Override{.status = 401, .headers = {{"WWW-Authenticate", R"(Basic realm="copy")"}}, .times = 1});
    // A second copy is needed because the first has finished and a finished operation does not
    // start again.
    const auto second = original->copy();
    copyCompletions = 0;
    ASSERT_TRUE(runToCompletion(second, copyCompletions));
    ASSERT_FALSE(second->error()) << second->error()->description();
    EXPECT_EQ(spaces.load(), 1);
    EXPECT_EQ(challenges.load(), 1);
    // The header holds what the challenge block supplied. The credential set on the original
    // differs from it and was not copied.
    EXPECT_EQ(bridge.requests().back().header("Authorization"), "Basic YWRtaW46c2VjcmV0");
    // Progress can arrive after completion, hence the wait. It asks for at least two because a
    // single run may report in several steps.
    ASSERT_TRUE(runUntil([&] { return downloads.load() >= 2 && uploads.load() >= 2; }));
    EXPECT_EQ(completions.load(), 0);
}

// What answers a server's password challenge when the operation has no challenge block.
TEST(URLConnectionOperation, APasswordComesFromTheURLThenTheStoreThenTheOperationsCredential) {
    struct Case {
        const char* name;
        std::string userInfo;  // before the host in the URL: "user:password@", "user@" or ""
        std::vector<NSURLCredential> stored;
        std::optional<std::string> defaultUser;
        std::optional<NSURLCredential> credential;
        std::optional<std::string> sent;  // the last request's Authorization; std::nullopt: the 401 stands
    };
    // ForSession makes these credentials ones that the store may hold for the life of the process.
    const auto kept = [](const std::string& user, const std::string& password) {
        return NSURLCredential::credentialWithUser(user, password, NSURLCredentialPersistence::ForSession);
    };
    const std::string ann = "Basic YW5uOmFubnMtcGFzc3dvcmQ=";  // ann:anns-password
    const std::string bob = "Basic Ym9iOmJvYnMtcGFzc3dvcmQ=";  // bob:bobs-password
    const std::string url = "Basic dXJsOmluLXRoZS11cmw=";      // url:in-the-url
    const std::string own = "Basic b3duOm93bnMtcGFzc3dvcmQ=";  // own:owns-password
    // The rows follow the order of the search. In the third, the URL names a user the store does
    // not know; the store's default belongs to someone else and is passed over, so the operation's
    // own credential answers. In the fourth no user is named, so the default decides, although
    // another user was stored first.
    const std::vector<Case> cases = {
        {"user and password in the URL", "url:in-the-url@", {kept("ann", "anns-password")}, "ann", kept("own", "owns-password"), url},
        {"user in the URL, kept for them", "bob@", {kept("ann", "anns-password"), kept("bob", "bobs-password")}, "ann", std::nullopt, bob},
        {"user in the URL, nothing kept for them", "carl@", {kept("ann", "anns-password")}, "ann", kept("own", "owns-password"), own},
        {"no user: the store's default", "", {kept("ann", "anns-password"), kept("bob", "bobs-password")}, "bob", kept("own", "owns-password"), bob},
        {"no default: the operation's own", "", {kept("ann", "anns-password")}, std::nullopt, kept("own", "owns-password"), own},
        {"nothing", "", {}, std::nullopt, std::nullopt, std::nullopt},
    };
    auto& store = NSURLCredentialStorage::sharedCredentialStorage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBridge bridge;
        // One 401 and then regular answers: a retry with a password succeeds, whichever password
        // it is, so the header that was sent is what tells the sources apart.
        bridge.setOverride(Override{.status = 401, .headers = {{"WWW-Authenticate", R"(Basic realm="Stelvane")"}}, .times = 1});
        // Host, port, scheme, method and realm together identify the space. They have to agree
        // with the server and its challenge, or the stored credentials would not be found.
        const NSURLProtectionSpace space{"127.0.0.1", bridge.port(), "http", NSURLAuthenticationMethodHTTPBasic, "Stelvane"};
        for (const auto& credential : c.stored) {
            // An empty defaultUser equals no user name, so in such rows the credentials are stored
            // without any of them becoming the default.
            if (c.defaultUser == credential.user) store.setDefaultCredential(credential, space);
            else store.setCredential(credential, space);
        }
        const std::string address = "http://" + c.userInfo + "127.0.0.1:" + std::to_string(bridge.port()) + "/api/Bridge";
        auto operation = std::make_shared<HTTPRequestOperation>(bridgePost(address, logOnCall));
        operation->setCredential(c.credential);
        std::atomic<int> completions{0};
        ASSERT_TRUE(runToCompletion(operation, completions));
        if (c.sent) {
            ASSERT_FALSE(operation->error()) << operation->error()->description();
            // The first request drew the 401 and the second answered it. In the branch below
            // nothing answers the challenge, so the count stays at one.
            ASSERT_EQ(bridge.requestCount(), 2u);
            EXPECT_EQ(bridge.requests().back().header("Authorization"), c.sent);
        } else {
            ASSERT_TRUE(operation->error());
            EXPECT_EQ(operation->HTTPResponse()->statusCode(), 401);
            EXPECT_EQ(bridge.requestCount(), 1u);
        }
        // The store outlives this pass and is shared with the other tests, where leftovers could
        // answer a challenge they were not meant for.
        for (const auto& credential : c.stored) store.removeCredential(credential, space);
    }
}

TEST(URLConnectionOperation, TheConnectionKeepsAPasswordTheServerTookOnlyWhenTheOperationLetsItUseTheStore) {
    auto& store = NSURLCredentialStorage::sharedCredentialStorage();
    for (const bool useStore : {true, false}) {
        SCOPED_TRACE(useStore);
        FakeBridge bridge;
        bridge.setOverride(Override{.status = 401, .headers = {{"WWW-Authenticate", R"(Basic realm="Stelvane")"}}, .times = 1});
        const NSURLProtectionSpace space{"127.0.0.1", bridge.port(), "http", NSURLAuthenticationMethodHTTPBasic, "Stelvane"};
        auto operation = std::make_shared<HTTPRequestOperation>(bridgePost(bridge.bridgeURL(), logOnCall));
        EXPECT_TRUE(operation->shouldUseCredentialStorage());
        operation->setShouldUseCredentialStorage(useStore);
        // The persistence matters: the pass with the store enabled expects the credential to be
        // kept, which one limited to a single use would not be.
        const auto credential = NSURLCredential::credentialWithUser("admin", "secret", NSURLCredentialPersistence::ForSession);
        operation->setCredential(credential);
        std::atomic<int> completions{0};
        ASSERT_TRUE(runToCompletion(operation, completions));
        ASSERT_FALSE(operation->error()) << operation->error()->description();
        // Looks the user up by name among the space's credentials. Both passes log in
        // successfully, so the difference between 1 and 0 comes from the setting alone.
        EXPECT_EQ(store.credentialsForProtectionSpace(space).count("admin"), useStore ? 1u : 0u);
        store.removeCredential(credential, space);
    }
}

}  // namespace
