// Uploads made by curl -F reach a connection that feeds the body to the multipart parser as
// it arrives; the connection answers with what the parts held, so the test sees them intact.

#include <fstream>

#include <gtest/gtest.h>

#include "tests/webserver/http/ServerTesting.h"
#include "webserver/http/HTTPDataResponse.h"
#include "webserver/http/MultipartFormDataParser.h"
#include "webserver/http/NSData+DataDigests.h"

namespace {

// Per part: "name filename size md5" on one line.
class PartSummary : public MultipartFormDataParserDelegate {
public:
    // A part without a Content-Disposition header, or without one of the two parameters, keeps "-"
    // in that place, so its summary line still has four fields. Clearing content_ here stops one
    // part's bytes from counting towards the next part's size and digest.
    void processStartOfPartWithHeader(const MultipartMessageHeader& header) override {
        content_.clear();
        name_ = filename_ = "-";
        if (const auto* disposition = header.field("Content-Disposition")) {
            const auto& params = disposition->params();
            if (auto it = params.find("name"); it != params.end()) name_ = it->second;
            if (auto it = params.find("filename"); it != params.end()) filename_ = it->second;
        }
    }
    // Content may come in several pieces, so they are joined here and measured only when the part
    // ends.
    void processContent(std::span<const std::uint8_t> data, const MultipartMessageHeader&) override {
        content_.insert(content_.end(), data.begin(), data.end());
    }
    void processEndOfPartWithHeader(const MultipartMessageHeader&) override {
        summary += name_ + " " + filename_ + " " + std::to_string(content_.size()) + " " +
                   hexStringValue(md5Digest(content_)) + "\n";
    }
    std::string summary;

private:
    std::string name_, filename_;
    Bytes content_;
};

// Feeds the parser from the body callbacks and answers a POST with the collected summary, or with
// "malformed" once a piece is refused.
class UploadConnection : public HTTPConnection {
public:
    bool supportsMethod(const std::string& method, const std::string& path) override {
        return (method == "POST" && path == "/upload") || HTTPConnection::supportsMethod(method, path);
    }
    // Starts each body with a fresh summary and parser, so nothing carries over from an earlier
    // request on the same connection.
    void prepareForBodyWithSize(std::uint64_t) override {
        summary_ = std::make_shared<PartSummary>();
        ok_ = true;
        const std::string type = request()->headerField("Content-Type").value_or("");
        // The boundary is everything after "boundary=", which is 9 characters long:
        // "multipart/form-data; boundary=abc" gives "abc". Without the marker the parser is
        // offered no boundary at all.
        const auto at = type.find("boundary=");
        parser_ = MultipartFormDataParser::initWithBoundary(
            at == std::string::npos ? std::nullopt : std::optional(type.substr(at + 9)),
            MultipartMessageHeaderField::kUTF8StringEncoding);
        if (parser_) parser_->setDelegate(summary_);
    }
    void processBodyData(std::span<const std::uint8_t> data) override {
        // Having ok_ in the expression makes a failure stick: a later piece that parses well
        // cannot turn it true again. A missing parser counts as a failure too.
        ok_ = parser_ && parser_->appendData(data) && ok_;
    }
    HTTPResponsePtr httpResponseForMethod(const std::string& method, const std::string& path) override {
        // Only POST reads summary_, which prepareForBodyWithSize must have created by then.
        if (method != "POST") return HTTPConnection::httpResponseForMethod(method, path);
        const std::string text = ok_ ? summary_->summary : "malformed";
        return std::make_shared<HTTPDataResponse>(Bytes(text.begin(), text.end()));
    }

private:
    std::unique_ptr<MultipartFormDataParser> parser_;
    std::shared_ptr<PartSummary> summary_;
    bool ok_ = false;
};

TEST(MultipartUpload, CurlFormUploadsArriveIntact) {
    TestServer server(Class<HTTPConnection>::of<UploadConnection>());
    TemporaryDirectory folder;
    const std::string binaryPath = (folder.path() / "blob.bin").string();
    Bytes binary(300000);
    std::uint32_t state = 12345;
    // The fixed seed makes the same bytes on each run, and the unsigned arithmetic wraps at 32
    // bits by definition. Bits 16 to 23 of the state become the byte.
    for (auto& b : binary) {
        state = state * 1103515245 + 12345;
        b = static_cast<std::uint8_t>(state >> 16);
    }
    // The boundary's own text inside the content must not end the part.
    const std::string trap = "\r\n--------------------------";
    // The copy overwrites bytes from offset 1000 on, so the size stays 300000.
    std::copy(trap.begin(), trap.end(), binary.begin() + 1000);
    // The unnamed stream closes at the end of this statement, so the file is complete before curl
    // opens it.
    std::ofstream(binaryPath, std::ios::binary).write(reinterpret_cast<const char*>(binary.data()),
                                                     static_cast<std::streamsize>(binary.size()));
    const std::string text = "line one\r\nline two; name=\"x\"\n";
    // With --form-string curl takes the value literally, whereas -F gives meaning to a leading @
    // and to some text after a semicolon. The quotes in the text are double ones, so the shell's
    // single quotes hold.
    const std::string output = runCommand("curl -s " + curlMaxTime() + " --form-string 'note=" + text + "' -F 'blob=@" + binaryPath +
                                          "' -F 'empty=' '" + server.url("/upload") + "'");
    // The note has no filename and 29 bytes, so its line starts "note - 29". The empty field must
    // still produce a line, with size 0 and the digest of no bytes.
    EXPECT_EQ(output, "note - " + std::to_string(text.size()) + " " + hexStringValue(md5Digest(text)) + "\n" +
                          "blob blob.bin " + std::to_string(binary.size()) + " " + hexStringValue(md5Digest(binary)) +
                          "\n" + "empty - 0 " + hexStringValue(md5Digest(std::string_view())) + "\n");
}

}  // namespace
