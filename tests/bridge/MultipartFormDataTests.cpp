/*
 * Checks multipart form bodies from the bytes of a single part up to uploads over a socket. Parts
 * are appended to a form, and finalizing it yields a request carrying the content type, the length
 * and a body stream. The tests drain that stream directly or let an HTTP client send it to a fake
 * bridge, which parses what arrives. File contents are read while the stream is read, not when the
 * part is added, so a file has to stay in place until then; some tests replace it in between to
 * provoke an error. Tests that involve a second thread or the network keep the main run loop
 * turning with runUntil while they wait.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bridge/HTTPClient.h"
#include "bridge/StreamingMultipartFormData.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSException.h"
#include "tests/support/Python.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/fakebridge/FakeBridge.h"

namespace {

// Has to equal the boundary the form writes, since the expected bodies and the Content-Type header
// are built from it.
const std::string boundary = "Boundary+0xAbCdEfGbOuNdArY";

// Copies the characters one by one without converting them, so text given as UTF-8 bytes goes into
// the part unchanged.
Bytes bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The parsed URL is dereferenced unchecked, so the text must be a valid URL.
NSURLRequest post(const std::string& url) {
    NSURLRequest request(*NSURL::URLWithString(url));
    request.setHTTPMethod("POST");
    return request;
}

// Everything the stream gives, read with buffers of the size; fails the test on an error.
std::string readAll(NSInputStream& stream, std::size_t bufferSize) {
    std::string out;
    std::vector<std::uint8_t> buffer(bufferSize);
    for (;;) {
        // A positive result is a number of bytes, zero is the end and a negative one is an error.
        // A read may give less than the buffer holds, so the loop goes on until zero or below.
        const std::ptrdiff_t got = stream.read(buffer.data(), buffer.size());
        // EXPECT_GE marks the test as failed but does not leave the function; the next line ends
        // the loop, and the caller gets what was read before the error.
        EXPECT_GE(got, 0);
        if (got <= 0) return out;
        // Takes just the first got bytes, as the rest of the buffer may still hold bytes of an
        // earlier read.
        out.append(reinterpret_cast<const char*>(buffer.data()), std::size_t(got));
    }
}

std::string writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
    return "file://" + path;
}

TEST(MultipartFormData, OnePartIsFramedByTheBoundaryWhateverTheReadSize) {
    // An opening boundary, the header, an empty line and the value, then a line break that belongs
    // to the closing boundary and not to the value. That makes 109 bytes.
    const std::string expected = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"n\"\r\n\r\nv\r\n--" + boundary + "--\r\n";
    // Sizes 1 and 5 force the boundaries and headers to be split over several reads, so the stream
    // must remember its place within each piece. 4096 has room for the whole body at once.
    for (const std::size_t bufferSize : {std::size_t(1), std::size_t(5), std::size_t(4096)}) {
        SCOPED_TRACE(bufferSize);
        StreamingMultipartFormData form(post("http://127.0.0.1/upload"), NSUTF8StringEncoding);
        form.appendPartWithFormData(bytes("v"), "n");
        // The length header is worked out from the parts before anything is read, so comparing it
        // with the expected size checks that sum separately from the bytes delivered.
        const NSURLRequest request = form.requestByFinalizingMultipartFormData();
        EXPECT_EQ(request.valueForHTTPHeaderField("Content-Type"), "multipart/form-data; boundary=" + boundary);
        EXPECT_EQ(request.valueForHTTPHeaderField("Content-Length"), std::to_string(expected.size()));
        ASSERT_TRUE(request.HTTPBodyStream());
        EXPECT_EQ(readAll(*request.HTTPBodyStream(), bufferSize), expected);
        // A copy starts again from the first byte.
        EXPECT_EQ(readAll(*request.HTTPBodyStream()->copy(), 64), expected);
    }
}

// Python's email parser as the independent reader of a whole form.
TEST(MultipartFormData, AFormOfValuesBytesAndFilesReadsBackPartByPart) {
    // Must outlive the reading of the stream and the Python run, since the files to send, the
    // saved body and the extracted parts all lie in it.
    TemporaryDirectory folder;
    const std::string notes = writeFile(folder.string() + "/notes.txt", "line one\nline two\n");
    // 7 and 256 share no factor, so i * 7 % 256 passes through all 256 values in each run of 256
    // steps. 70000 bytes also need many reads of the 1000-byte buffer below.
    std::string binary;
    // Bytes of every value but line ends, which the reader normalises in a part of no declared type.
    for (int i = 0; i < 70000; ++i) binary += (i * 7 % 256 == '\r' || i * 7 % 256 == '\n') ? 'x' : char(i * 7 % 256);
    const std::string blob = writeFile(folder.string() + "/dump.qqq", binary);

    StreamingMultipartFormData form(post("http://127.0.0.1/upload"), NSUTF8StringEncoding);
    form.appendPartWithFormData(bytes("caf\xc3\xa9"), "title");
    form.appendPartWithFileData(bytes("{\"a\":1}"), "meta", "meta.json", "application/json");
    NSError error;
    ASSERT_TRUE(form.appendPartWithFileURL(NSURL::URLWithString(notes), "notes", &error));
    ASSERT_TRUE(form.appendPartWithFileURL(NSURL::URLWithString(blob), "blob", &error));
    const NSURLRequest request = form.requestByFinalizingMultipartFormData();
    const std::string body = readAll(*request.HTTPBodyStream(), 1000);
    EXPECT_EQ(request.valueForHTTPHeaderField("Content-Length"), std::to_string(body.size()));
    // The type of a file part follows from its extension: .txt is sent as text/plain.
    EXPECT_NE(body.find("Content-Type: text/plain\r\n\r\n" + std::string("line one")), std::string::npos);
    // For the extension .qqq no Content-Type line is written, so the empty line comes directly
    // after the file name. The search also covers the whole content and the closing boundary.
    EXPECT_NE(body.find("filename=\"dump.qqq\"\r\n\r\n" + binary + "\r\n--" + boundary + "--\r\n"), std::string::npos);

    const std::string bodyPath = folder.string() + "/body";
    // The parser expects a message with headers, and learns the boundary from the Content-Type
    // header, so that header and an empty line are put before the body.
    std::ofstream(bodyPath, std::ios::binary) << "Content-Type: " << *request.valueForHTTPHeaderField("Content-Type") << "\r\n\r\n" << body;
    // Writes the decoded content of part N to a file named after the body with ".partN" added, and
    // prints one line with the name, file name and type. Python prints None for what a part lacks,
    // hence "title None None" below.
    const std::string script = R"(
import email, email.policy, sys
message = email.message_from_binary_file(open(sys.argv[1], "rb"), policy=email.policy.HTTP)
assert message.is_multipart()
for index, part in enumerate(message.iter_parts()):
    open(sys.argv[1] + ".part" + str(index), "wb").write(part.get_payload(decode=True))
    print(part.get_param("name", header="content-disposition"), part.get_filename(), part.get("Content-Type"))
)";
    const PythonRun read = runPythonReader({"-c", script, bodyPath});
    // A failed assert or an exception in the script gives a non-zero status, and its error output
    // is then shown.
    ASSERT_EQ(read.status, 0) << read.errors;
    std::istringstream in(read.output);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"title None None", "meta meta.json application/json", "notes notes.txt text/plain",
                                                "blob dump.qqq None"}));
    const auto payload = [&](int index) {
        std::ifstream file(bodyPath + ".part" + std::to_string(index), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    EXPECT_EQ(payload(0), "caf\xc3\xa9");
    EXPECT_EQ(payload(1), "{\"a\":1}");
    EXPECT_EQ(payload(2), "line one\nline two\n");
    // Compared inside EXPECT_TRUE so that a mismatch prints the length and not 70000 bytes of
    // binary.
    EXPECT_TRUE(payload(3) == binary) << payload(3).size();
}

// The refusal comes when the file is appended: the call returns false, fills in the error and
// leaves the form as it was.
TEST(MultipartFormData, AFileThatCannotBeReadIsRefusedWithMinus1000) {
    TemporaryDirectory folder;
    struct Case {
        std::string url;
        std::string reason;
    };
    // A URL of another scheme has its own reason, while a missing file and a folder share one.
    for (const Case& c : std::vector<Case>{{"http://127.0.0.1/notes.txt", "Expected URL to be a file URL"},
                                           {"file://" + folder.string() + "/missing.txt", "File URL not reachable."},
                                           {"file://" + folder.string(), "File URL not reachable."}}) {
        SCOPED_TRACE(c.url);
        StreamingMultipartFormData form(post("http://127.0.0.1/upload"), NSUTF8StringEncoding);
        NSError error;
        EXPECT_FALSE(form.appendPartWithFileURL(NSURL::URLWithString(c.url), "file", &error));
        EXPECT_EQ(error.domain(), "NetClientErrorDomain");
        EXPECT_EQ(error.code(), -1000);
        EXPECT_EQ(error.userInfo().get(NSLocalizedFailureReasonErrorKey), Value(c.reason));
        EXPECT_TRUE(form.bodyStream()->isEmpty());
        // Nothing added: the request goes out as it was.
        const NSURLRequest request = form.requestByFinalizingMultipartFormData();
        EXPECT_FALSE(request.valueForHTTPHeaderField("Content-Type"));
        EXPECT_FALSE(request.HTTPBodyStream());
    }
    StreamingMultipartFormData form(post("http://127.0.0.1/upload"), NSUTF8StringEncoding);
    // A missing name is treated differently from an unreadable file: it raises an exception
    // instead of returning false with an error.
    EXPECT_THROW(form.appendPartWithFormData(bytes("v"), std::nullopt), NSException);
}

// The file is readable when it is added, so appending succeeds and its size enters Content-Length.
// The trouble shows up later, in the middle of reading.
TEST(MultipartFormData, AContentThatFailsWhileReadEndsTheStreamWithAnError) {
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/later.txt";
    StreamingMultipartFormData form(post("http://127.0.0.1/upload"), NSUTF8StringEncoding);
    // 300 bytes of content take at least three reads of the 100-byte buffer, so the failing part
    // is not the first thing the stream comes to.
    form.appendPartWithFormData(bytes(std::string(300, 'a')), "first");
    ASSERT_TRUE(form.appendPartWithFileURL(NSURL::URLWithString(writeFile(path, "soon gone")), "file", nullptr));
    // The file turns into a folder after it was added.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    const NSURLRequest request = form.requestByFinalizingMultipartFormData();
    NSInputStream& stream = *request.HTTPBodyStream();
    std::vector<std::uint8_t> buffer(100);
    std::size_t delivered = 0;
    std::ptrdiff_t got;
    while ((got = stream.read(buffer.data(), buffer.size())) > 0) delivered += std::size_t(got);
    // The loop ends on zero as well as on an error. Zero here would pass off a shortened body as a
    // complete one.
    EXPECT_EQ(got, -1);
    EXPECT_TRUE(stream.streamError());
    // Fewer bytes came out than the header announced, so the error is the sign that the body is
    // incomplete.
    EXPECT_LT(delivered, std::stoul(*request.valueForHTTPHeaderField("Content-Length")));
    // The error stays: another read reports it again and does not carry on with the closing
    // boundary.
    EXPECT_EQ(stream.read(buffer.data(), buffer.size()), -1);
}

TEST(MultipartFormData, APacketSizeStopsEachReadOnceThatMuchIsGathered) {
    StreamingMultipartFormData form(post("http://127.0.0.1/upload"), NSUTF8StringEncoding);
    for (int i = 0; i < 6; ++i) form.appendPartWithFormData(bytes(std::string(600, char('a' + i))), "part" + std::to_string(i));
    // A packet size of 1024 with no delay. The buffer of 65536 bytes could take the whole body at
    // once, so it is the packet size that ends a read.
    form.throttleBandwidthWithPacketSize(1024, 0);
    const NSURLRequest request = form.requestByFinalizingMultipartFormData();
    NSInputStream& stream = *request.HTTPBodyStream();
    std::vector<std::uint8_t> buffer(65536);
    std::vector<std::size_t> reads;
    std::size_t total = 0;
    for (std::ptrdiff_t got; (got = stream.read(buffer.data(), buffer.size())) > 0;) {
        reads.push_back(std::size_t(got));
        total += std::size_t(got);
    }
    EXPECT_EQ(std::to_string(total), *request.valueForHTTPHeaderField("Content-Length"));
    // The body is about 4100 bytes, and with fewer than 1724 bytes to a read it takes at least
    // three.
    ASSERT_GE(reads.size(), 3u);
    // The last read is left out, as it gives whatever remains and may be shorter than a packet.
    for (std::size_t i = 0; i + 1 < reads.size(); ++i) {
        EXPECT_GE(reads[i], 1024u);
        // A read may run past 1024 by less than one part. A part is 600 bytes of content plus
        // about 80 of boundary and header, which stays under 700.
        EXPECT_LT(reads[i], 1024u + 700u);
    }
}

// A content stream that notes on which thread it is opened and closed.
class WatchedContent : public NSInputStream {
public:
    explicit WatchedContent(std::string text) : text_(std::move(text)) {}

    // Where a phase was first seen. (An atomic optional<bool> is no lock-free word everywhere.)
    enum Thread : int { NotYet, Main, Other };

    void open() override { openedOn = here(); }
    void close() override {
        int notYet = NotYet;
        // Replaces the value only while it is still NotYet, so the first close is the one
        // recorded, even if another follows from a different thread. On failure the call
        // overwrites its first argument, which is why a local copy is passed.
        closedOn.compare_exchange_strong(notYet, here());
    }
    std::ptrdiff_t read(std::uint8_t* buffer, std::size_t capacity) override {
        // At the end of the text the count is 0, which the reader takes as the end of the stream.
        // "value" read 3 bytes at a time gives 3, then 2, then 0.
        const std::size_t count = std::min(capacity, text_.size() - offset_);
        std::memcpy(buffer, text_.data() + offset_, count);
        offset_ += count;
        return std::ptrdiff_t(count);
    }

    // Atomic because the stream may be opened and closed on a different thread from the one that
    // checks the result.
    std::atomic<int> openedOn{NotYet};
    std::atomic<int> closedOn{NotYet};

private:
    static int here() { return DispatchQueue::isMainThread() ? Main : Other; }

    std::string text_;
    std::size_t offset_ = 0;
};

// Hands out the stream it was given, the same one on each call, so the test can look at that very
// object after the part has been read.
class WatchedPart : public HTTPBodyPart {
public:
    explicit WatchedPart(std::shared_ptr<WatchedContent> content) : content_(std::move(content)) {}
    NSInputStreamPtr inputStream() override { return content_; }

private:
    std::shared_ptr<WatchedContent> content_;
};

// The part's stream must be opened and closed on the main thread in both cases. If the main thread
// does the reading, it cannot wait for itself to carry out a change; if another thread reads, the
// change has to be handed over.
TEST(MultipartFormData, PartsChangePhaseOnTheMainThreadWhicheverThreadReadsThem) {
    const std::string expected = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"n\"\r\n\r\nvalue\r\n--" + boundary + "--\r\n";
    for (const bool onMainThread : {true, false}) {
        SCOPED_TRACE(onMainThread ? "read on the main thread" : "read on another thread");
        auto content = std::make_shared<WatchedContent>("value");
        auto part = std::make_shared<WatchedPart>(content);
        // The part is built by hand and not by the form, so its header and length are set here.
        // The length must agree with the content: "value" has 5 bytes.
        part->headers = {{"Content-Disposition", "form-data; name=\"n\""}};
        part->bodyContentLength = 5;
        auto stream = std::make_shared<MultipartBodyStream>(NSUTF8StringEncoding);
        stream->appendHTTPBodyPart(part);
        stream->open();
        std::string body;
        if (onMainThread) {
            body = readAll(*stream, 3);
        } else {
            std::atomic<bool> done{false};
            // The body is assigned before done is set, so once the main thread sees done it also
            // sees the finished body.
            DispatchQueue::global()->async([&] {
                body = readAll(*stream, 3);
                done = true;
            });
            // Turning the run loop, not just blocking, lets the main thread carry out the phase
            // changes the reading thread needs.
            ASSERT_TRUE(runUntil([&] { return done.load(); }));
        }
        EXPECT_EQ(body, expected);
        EXPECT_EQ(content->openedOn.load(), WatchedContent::Main);
        EXPECT_EQ(content->closedOn.load(), WatchedContent::Main);
        // After being read to the end the part stands at the boundary phase, the piece a part
        // begins with, and not at a final phase.
        EXPECT_EQ(part->phase(), HTTPBodyPart::EncapsulationBoundary);
    }
}

// Over a real socket: the fake bridge's own multipart parser reads what the client streamed.
TEST(MultipartFormData, AnUploadArrivesWithEveryPart) {
    FakeBridge bridge;
    TemporaryDirectory folder;
    std::string large;
    for (int i = 0; i < 300000; ++i) large += char('A' + i % 26);
    const std::string file = writeFile(folder.string() + "/report.csv", large);
    auto client = HTTPClient::clientWithBaseURL(NSURL::URLWithString(bridge.baseURL()));
    // Each parameter becomes a part of its own: the number 3 is sent as the text "3" and null as
    // an empty value. The function passed last then adds the file to the same form.
    const NSURLRequest request = client->multipartFormRequestWithMethod(
        "POST", "/upload", Value::dictionary({{"user", "admin"}, {"count", 3}, {"empty", Value::null()}}), [&](MultipartFormData& form) {
            NSError error;
            EXPECT_TRUE(form.appendPartWithFileURL(NSURL::URLWithString(file), "report", &error));
        });
    // The callbacks set these plain variables without a lock, so they have to run on this thread,
    // while runUntil turns its run loop.
    bool done = false;
    std::optional<NSError> failure;
    auto operation = client->HTTPRequestOperationWithRequest(
        request, [&](const HTTPRequestOperationPtr&, const Value&) { done = true; },
        [&](const HTTPRequestOperationPtr&, const NSError& error) {
            failure = error;
            done = true;
        });
    operation->start();
    ASSERT_TRUE(runUntil([&] { return done; }));
    ASSERT_FALSE(failure) << failure->description();
    ASSERT_EQ(bridge.requestCount(), 1u);
    std::map<std::string, FakeBridge::FormPart> parts;
    const auto received = bridge.requests();
    // Keyed by name, so the order of the parts is not checked. A repeated name would collapse into
    // one entry and fail the count of four.
    for (const auto& part : received[0].parts) parts[part.name] = part;
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts["user"].content, "admin");
    EXPECT_EQ(parts["count"].content, "3");
    EXPECT_EQ(parts["empty"].content, "");
    EXPECT_EQ(parts["report"].filename, "report.csv");
    EXPECT_EQ(parts["report"].contentType, "text/csv");
    EXPECT_TRUE(parts["report"].content == large);

    // A multipart form needs a request with a body, so the method GET is refused with an
    // exception.
    EXPECT_THROW(client->multipartFormRequestWithMethod("GET", "/upload", Value(), nullptr), NSException);
}

// The network thread reading the body needs the main thread for each phase change, while the
// main thread waits for the upload: it must still go out whole.
TEST(MultipartFormData, AnUploadTheMainThreadWaitsForGoesOutWhole) {
    FakeBridge bridge;
    TemporaryDirectory folder;
    // At 200000 bytes the file is far larger than the other part, so most of the body is read from
    // disk during the upload.
    const std::string file = writeFile(folder.string() + "/build.log", std::string(200000, 'b'));
    auto client = HTTPClient::clientWithBaseURL(NSURL::URLWithString(bridge.baseURL()));
    const NSURLRequest request = client->multipartFormRequestWithMethod(
        "POST", "/upload", Value::dictionary({{"user", "admin"}}), [&](MultipartFormData& form) {
            EXPECT_TRUE(form.appendPartWithFileURL(NSURL::URLWithString(file), "log", nullptr));
        });
    bool succeeded = false;
    bool done = false;
    auto operation = client->HTTPRequestOperationWithRequest(
        request, [&](const HTTPRequestOperationPtr&, const Value&) { done = succeeded = true; },
        [&](const HTTPRequestOperationPtr&, const NSError&) { done = true; });
    operation->start();
    // Blocks the main thread until the operation ends. Phase changes requested by the reading
    // thread must still be served during this wait, or each thread would wait for the other.
    operation->waitUntilFinished();
    // The end of the operation does not mean its callback has run, so the run loop is turned until
    // done is set.
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_TRUE(succeeded);
    ASSERT_EQ(bridge.requestCount(), 1u);
    const auto received = bridge.requests();
    std::map<std::string, FakeBridge::FormPart> parts;
    for (const auto& part : received[0].parts) parts[part.name] = part;
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(parts["user"].content == "admin");
    EXPECT_EQ(parts["log"].filename, "build.log");
    // The content is compared whole, which also catches bytes lost or repeated in the middle; a
    // mismatch prints just the size.
    EXPECT_TRUE(parts["log"].content == std::string(200000, 'b')) << parts["log"].content.size() << " bytes";
}

// The same fault as in the stream test above, now seen from the client: an upload whose body
// breaks off must call the failure callback and not count as sent.
TEST(MultipartFormData, AnUploadWhoseFileFailsEndsInAnError) {
    FakeBridge bridge;
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/vanishing.txt";
    auto client = HTTPClient::clientWithBaseURL(NSURL::URLWithString(bridge.baseURL()));
    const NSURLRequest request = client->multipartFormRequestWithMethod("POST", "/upload", Value::dictionary({{"a", "b"}}), [&](MultipartFormData& form) {
        // The file is written inside the builder, just before it is added, so it exists when the
        // form checks it and takes its size.
        form.appendPartWithFileURL(NSURL::URLWithString(writeFile(path, std::string(5000, 'x'))), "file", nullptr);
    });
    // The request is complete but not yet started, so the file is still to be read. Putting a
    // folder in its place makes that later read fail.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    bool done = false;
    bool succeeded = false;
    std::optional<NSError> failure;
    auto operation = client->HTTPRequestOperationWithRequest(
        request, [&](const HTTPRequestOperationPtr&, const Value&) { done = succeeded = true; },
        [&](const HTTPRequestOperationPtr&, const NSError& error) {
            failure = error;
            done = true;
        });
    operation->start();
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_FALSE(succeeded);
    ASSERT_TRUE(failure);
    // Checking the exact code keeps a failure of another kind, such as a refused connection, from
    // passing as this one.
    EXPECT_EQ(failure->code(), -1021);
}

}  // namespace
