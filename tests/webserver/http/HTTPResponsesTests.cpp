/*
 * Reads response bodies directly from the response objects, with no server or socket between. The
 * bytes come from memory, from a file, from a file read asynchronously, or from a template whose
 * keys are replaced on the way. Each response keeps an offset that reads move forward and
 * setOffset places anew, and isDone tells when nothing is left. Responses that deliver later are
 * read through pull, which keeps the run loop going between reads; the others are read by plain
 * calls.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/RunLoopTesting.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/webserver/http/ServerTesting.h"
#include "webserver/http/HTTPAsyncFileResponse.h"
#include "webserver/http/HTTPDataResponse.h"
#include "webserver/http/HTTPDynamicFileResponse.h"
#include "webserver/http/HTTPFileResponse.h"

namespace {

// A null pointer and an empty buffer both become an empty string, so pull can append without
// checking. Where the difference matters, the tests compare with nullptr themselves.
std::string text(const std::shared_ptr<const Bytes>& data) {
    return data ? std::string(data->begin(), data->end()) : std::string();
}

// Pulls a response the way a connection with little room in its write queue would: a few
// bytes at a time, asking again until they come.
std::string pull(HTTPResponse& response, std::uint64_t portion) {
    std::string body;
    EXPECT_TRUE(runUntil(
        [&] {
            // The read comes before the question whether it is done, as the read itself may take
            // the last bytes. A read that has nothing ready yet adds nothing, and the next round
            // asks again.
            body += text(response.readDataOfLength(portion));
            return response.isDone();
        }));
    // If runUntil gave up, the check above has failed and this is just the part that came in time.
    return body;
}

TEST(HTTPResponses, DataResponseHandsOutItsBytesInPortions) {
    HTTPDataResponse response(Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
    EXPECT_EQ(response.contentLength(), 10u);
    EXPECT_EQ(text(response.readDataOfLength(4)), "0123");
    EXPECT_EQ(text(response.readDataOfLength(4)), "4567");
    EXPECT_FALSE(response.isDone());
    // Two of the ten bytes are left after 4 + 4, so asking for 4 gives 2 and finishes the
    // response.
    EXPECT_EQ(text(response.readDataOfLength(4)), "89");
    EXPECT_TRUE(response.isDone());
    // Moving back makes a finished response readable again, from position 8 to the end.
    response.setOffset(8);
    EXPECT_EQ(text(response.readDataOfLength(100)), "89");
}

TEST(HTTPResponses, FileResponsesReadFromAnOffsetAndFollowLinksAsTheyShould) {
    TemporaryDirectory folder;
    const std::string data = TestServer::dataFile();
    writeFile(folder.string() + "/data.bin", data);
    std::filesystem::create_symlink(folder.string() + "/data.bin", folder.string() + "/link.bin");

    const auto file = HTTPFileResponse::initWithFilePath(folder.string() + "/link.bin", {});
    ASSERT_TRUE(file);
    // This response names the file behind the link, while the asynchronous one below keeps the
    // path it was given. The expected path is made canonical too, because the temporary folder may
    // itself lie behind a link.
    EXPECT_EQ(file->filePath(), std::filesystem::canonical(folder.path() / "data.bin").string());
    EXPECT_EQ(file->contentLength(), 1000u);
    file->setOffset(500);
    // Asking for more than is left is allowed: 1000 - 500 = 500 bytes come back.
    EXPECT_EQ(text(file->readDataOfLength(262144)), data.substr(500));
    EXPECT_TRUE(file->isDone());

    const auto async = HTTPAsyncFileResponse::initWithFilePath(folder.string() + "/link.bin", {});
    ASSERT_TRUE(async);
    EXPECT_EQ(async->filePath(), folder.string() + "/link.bin");
    async->setOffset(500);
    EXPECT_EQ(pull(*async, 262144), data.substr(500));
    // The offset counts from the start of the file, not from where reading began: 500 + 500.
    EXPECT_EQ(async->offset(), 1000u);
}

TEST(HTTPResponses, FileResponsesForMissingFilesAreNotMadeAndAShrunkFileEndsEarly) {
    TemporaryDirectory folder;
    LogCapture log;
    EXPECT_FALSE(HTTPFileResponse::initWithFilePath(folder.string() + "/missing", {}));
    EXPECT_FALSE(HTTPAsyncFileResponse::initWithFilePath(std::nullopt, {}));
    EXPECT_TRUE(log.contains("HTTPFileResponse: Init failed - Unable to get file attributes"));
    EXPECT_TRUE(log.contains("HTTPAsyncFileResponse: Init failed - Nil filePath"));

    writeFile(folder.string() + "/shrinks.txt", std::string(100, 'x'));
    const auto file = HTTPFileResponse::initWithFilePath(folder.string() + "/shrinks.txt", {});
    ASSERT_TRUE(file);
    // The file has to shrink after the response was made at 100 bytes and before the first read,
    // so that the expected length and the real one differ.
    std::filesystem::resize_file(folder.path() / "shrinks.txt", 10);
    // A short read is not yet an error. The next read, which finds the end with 90 bytes still
    // expected, gives null and logs.
    EXPECT_EQ(text(file->readDataOfLength(1000)), std::string(10, 'x'));
    EXPECT_EQ(file->readDataOfLength(1000), nullptr);
    EXPECT_TRUE(log.contains("Read EOF on file"));
    // Aborted: nothing more.
    EXPECT_EQ(file->readDataOfLength(1000), nullptr);
}

TEST(HTTPResponses, TemplatedFileReplacesKeysEvenWhenReadAFewBytesAtATime) {
    TemporaryDirectory folder;
    const std::string page = "%%name%% has %%count%% builds; %%absent%% and %%%% stay; %%name%%";
    writeFile(folder.string() + "/page.txt", page);
    const Dictionary values{{"name", Value("Ada")}, {"count", Value(42)}, {"", Value("empty key")}};
    const std::string expected = "Ada has 42 builds; %%absent%% and empty key stay; Ada";
    // A portion of 1 splits the two-character separator across reads, 262144 takes the whole page
    // at once, and the sizes between cut keys at varying places.
    for (std::uint64_t portion : {1u, 2u, 3u, 5u, 7u, 262144u}) {
        const auto response = HTTPDynamicFileResponse::initWithFilePath(folder.string() + "/page.txt", {}, "%%", values);
        ASSERT_TRUE(response);
        // The final length is not known beforehand: the 9 characters of the count key shrink to 2,
        // so no Content-Length could be promised.
        EXPECT_TRUE(response->isChunked());
        EXPECT_EQ(pull(*response, portion), expected) << portion;
    }

    // A separator that never closes does not hold the rest of the file back.
    const std::string stray = "50%% off " + std::string(10000, '-') + " %%name%%";
    writeFile(folder.string() + "/stray.txt", stray);
    const auto response = HTTPDynamicFileResponse::initWithFilePath(folder.string() + "/stray.txt", {}, "%%", values);
    // The first separator would pair with the one that opens the last key, 10000 dashes later. It
    // is given up as plain text instead, so the last key still finds both its separators and is
    // replaced.
    EXPECT_EQ(pull(*response, 64), "50%% off " + std::string(10000, '-') + " Ada");
}

}  // namespace
