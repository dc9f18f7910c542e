/*
 * Collects body parts into one MultipartBodyStream and then attaches that stream to a copy of the
 * request. The file, data and form variants differ in the headers they write, and each ends by
 * appending an HTTPBodyPart to the shared stream in call order.
 * requestByFinalizingMultipartFormData() belongs after the last append, since it fixes the
 * boundaries and writes the length. A file that cannot be used is reported through the return
 * value and NSError, while absent required arguments are caught by assertions.
 */
#include "bridge/StreamingMultipartFormData.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "bridge/HTTPRequestOperation.h"
#include "platform/foundation/NSAssert.h"
#include "platform/foundation/StringFormat.h"
#include "platform/net/PercentEncoding.h"

namespace {

constexpr std::int64_t badURL = -1000;

// The same text goes under both the description and the failure reason, so a caller reading either
// key finds it.
NSError fileError(const std::string& reason) {
    return NSError(NetClientErrorDomain, badURL,
                   Dictionary{{NSLocalizedDescriptionKey, Value(reason)}, {NSLocalizedFailureReasonErrorKey, Value(reason)}});
}

std::string disposition(const std::string& name) { return "form-data; name=\"" + name + "\""; }

}  // namespace

StreamingMultipartFormData::StreamingMultipartFormData(NSURLRequest request, NSStringEncoding encoding)
    : request_(std::move(request)), stringEncoding_(encoding), bodyStream_(std::make_shared<MultipartBodyStream>(encoding)) {}

std::optional<std::string> StreamingMultipartFormData::MIMETypeForPathExtension(const std::string& extension) {
    static const std::pair<const char*, const char*> types[] = {
        {"txt", "text/plain"},       {"text", "text/plain"},          {"html", "text/html"},
        {"htm", "text/html"},        {"css", "text/css"},             {"csv", "text/csv"},
        {"xml", "application/xml"},  {"json", "application/json"},    {"js", "application/javascript"},
        {"pdf", "application/pdf"},  {"zip", "application/zip"},      {"gz", "application/gzip"},
        {"plist", "application/x-plist"}, {"xls", "application/vnd.ms-excel"}, {"doc", "application/msword"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"rtf", "text/rtf"},         {"png", "image/png"},            {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},      {"gif", "image/gif"},            {"tif", "image/tiff"},
        {"tiff", "image/tiff"},      {"bmp", "image/bmp"},            {"ico", "image/vnd.microsoft.icon"},
        {"svg", "image/svg+xml"},    {"mp3", "audio/mpeg"},           {"wav", "audio/vnd.wave"},
        {"m4a", "audio/mp4"},        {"mp4", "video/mp4"},            {"mov", "video/quicktime"},
        {"m4v", "video/x-m4v"},      {"sql", "application/sql"},
    };
    std::string lower = extension;
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char holding a non-ASCII byte can be. The lowered copy lets "PNG" match "png" and
    // return "image/png".
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const auto& [known, type] : types)
        if (lower == known) return std::string(type);
    return std::nullopt;
}

bool StreamingMultipartFormData::appendPartWithFileURL(const std::optional<NSURL>& fileURL, const std::optional<std::string>& name,
                                                       NSError* error) {
    // Both optionals are dereferenced further down, so the assertions have to come first.
    NSParameterAssert(fileURL);
    NSParameterAssert(name);
    // Writes the error only when the caller passed somewhere to put it; the false result is
    // returned either way.
    const auto fail = [error](const char* reason) {
        if (error) *error = fileError(reason);
        return false;
    };
    if (fileURL->scheme() != "file") return fail("Expected URL to be a file URL");
    // The file system needs the decoded path: "/tmp/my%20file.txt" becomes "/tmp/my file.txt".
    // When decoding yields nothing, the path is used as it stands.
    const std::string path = stringByRemovingPercentEncoding(fileURL->path()).value_or(fileURL->path());
    std::error_code code;
    // The error_code overloads report failure through code instead of throwing. A directory or a
    // missing file gives false, and the size is then not asked for.
    const bool regular = std::filesystem::is_regular_file(path, code);
    const auto size = regular ? std::filesystem::file_size(path, code) : 0;
    // A file that cannot be opened for reading would fail mid-upload: refuse it now.
    if (!regular || code || !std::ifstream(path, std::ios::binary).is_open()) return fail("File URL not reachable.");

    const std::string fileName = fileURL->lastPathComponent();
    auto part = std::make_shared<HTTPBodyPart>();
    part->headers.emplace_back("Content-Disposition", disposition(*name) + "; filename=\"" + fileName + "\"");
    // An extension without a known type leaves the part with no Content-Type header rather than a
    // guessed one.
    if (auto type = MIMETypeForPathExtension(fileURL->pathExtension())) part->headers.emplace_back("Content-Type", *type);
    // The part stores the URL, not the bytes, so a large file is not loaded into memory here. The
    // length recorded beside it is the size measured above, so the file should stay unchanged
    // until it has been sent.
    part->body = *fileURL;
    part->bodyContentLength = size;
    bodyStream_->appendHTTPBodyPart(std::move(part));
    return true;
}

void StreamingMultipartFormData::appendPartWithFileData(const Bytes& data, const std::optional<std::string>& name,
                                                        const std::optional<std::string>& fileName,
                                                        const std::optional<std::string>& mimeType) {
    NSParameterAssert(name);
    NSParameterAssert(fileName);
    NSParameterAssert(mimeType);
    appendPartWithHeaders({{"Content-Disposition", disposition(*name) + "; filename=\"" + *fileName + "\""}, {"Content-Type", *mimeType}},
                          data);
}

void StreamingMultipartFormData::appendPartWithFormData(const Bytes& data, const std::optional<std::string>& name) {
    NSParameterAssert(name);
    appendPartWithHeaders({{"Content-Disposition", disposition(*name)}}, data);
}

// The data and form variants both end here. The headers are taken exactly as given, so a direct
// caller has to supply its own Content-Disposition.
void StreamingMultipartFormData::appendPartWithHeaders(const MultipartHeaders& headers, const std::optional<Bytes>& body) {
    NSParameterAssert(body);
    auto part = std::make_shared<HTTPBodyPart>();
    part->headers = headers;
    part->bodyContentLength = body->size();
    part->body = *body;
    bodyStream_->appendHTTPBodyPart(std::move(part));
}

// Nothing is delayed here: both values are handed to the stream, and a later call replaces them.
void StreamingMultipartFormData::throttleBandwidthWithPacketSize(std::uint64_t numberOfBytes, double delay) {
    bodyStream_->numberOfBytesInPacket = numberOfBytes;
    bodyStream_->delay = delay;
}

NSURLRequest StreamingMultipartFormData::requestByFinalizingMultipartFormData() {
    if (bodyStream_->isEmpty()) return request_;
    // This comes before contentLength() is read, so that the length is computed with the first and
    // last boundaries already settled.
    bodyStream_->setInitialAndFinalBoundaries();
    request_.setValue(stringWithFormat("multipart/form-data; boundary=%@", MultipartFormBoundary), "Content-Type");
    request_.setValue(std::to_string(bodyStream_->contentLength()), "Content-Length");
    // The request and this builder share the one stream object, so a part appended after this
    // point would reach the stream without being counted in the Content-Length just written.
    request_.setHTTPBodyStream(bodyStream_);
    return request_;
}
