/*
 * Applies HTTP rules to the reply held by the base connection operation. Process-wide sets hold
 * the accepted codes and types. The virtual class getters feed them to the two acceptance checks,
 * and error() turns a failed check into an NSError each time it is asked, so no verdict is stored.
 * The completion block uses error() to choose between the success and failure callbacks. Pausing
 * rewrites the request with a byte range, and the next response decides whether the output stream
 * continues or starts over.
 */
#include "bridge/HTTPRequestOperation.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "bridge/AcceptedSet.h"
#include "platform/net/ResponseBodyStream.h"
#include "platform/foundation/StringFormat.h"
#include "platform/net/NSURLError.h"

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

std::set<int> defaultStatusCodes() {
    std::set<int> codes;
    // The upper bound is exclusive: 299 goes in, 300 does not.
    for (int code = 200; code < 300; ++code) codes.insert(code);
    return codes;
}

// One set serves the whole process, so widening it also changes the verdict on existing
// operations, because error() reads it afresh. It is created on first use and never deleted, which
// keeps it usable by operations that finish while the process exits.
AcceptedSet<int>& acceptedStatusCodes() {
    static auto* shared = new AcceptedSet<int>(defaultStatusCodes());
    return *shared;
}

// Every type until narrowed.
AcceptedSet<std::string>& acceptedContentTypes() {
    // std::nullopt means no restriction, unlike an empty set, which would refuse every type.
    static auto* shared = new AcceptedSet<std::string>(std::nullopt);
    return *shared;
}

// A 206 reply's "Content-Range: bytes first-last/complete": where its body starts in the whole
// and the whole's length (unknown for "*"); std::nullopt for any other reply.
std::optional<std::pair<std::int64_t, std::int64_t>> contentRangeOf(const NSHTTPURLResponsePtr& http) {
    if (!http || http->statusCode() != 206) return std::nullopt;
    std::int64_t offset = 0;
    std::int64_t total = NSURLResponseUnknownLength;
    const std::string range = http->valueForHTTPHeaderField("Content-Range").value_or("");
    if (range.rfind("bytes", 0) == 0) {
        std::vector<std::string> parts;
        std::string part;
        // Splits at blanks, dashes and slashes: "bytes 500-999/1000" becomes "bytes", "500", "999"
        // and "1000", and the offset is 500. Adjacent separators add no empty piece.
        for (char c : range) {
            if (c == ' ' || c == '-' || c == '/') {
                if (!part.empty()) parts.push_back(part);
                part.clear();
            } else {
                part += c;
            }
        }
        if (!part.empty()) parts.push_back(part);
        if (parts.size() == 4) {
            offset = std::atoll(parts[1].c_str());
            total = std::atoll(parts[2].c_str());
            if (total == 0) total = NSURLResponseUnknownLength;
        }
    }
    // A 206 whose range is missing or does not split into four pieces still yields a pair, with
    // offset 0 and unknown length, so callers that test for a value treat every 206 as a partial
    // reply.
    return std::pair(std::max<std::int64_t>(offset, 0), total);
}

}  // namespace

// An empty string gives an empty set, not std::nullopt. For example "text/html;q=0.8, image/png,"
// gives text/html and image/png: the parameter is cut off, and the empty item after the last comma
// is dropped.
std::optional<std::set<std::string>> parseMediaTypeList(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    std::set<std::string> types;
    std::string_view rest = *value;
    for (;;) {
        const std::size_t comma = rest.find(',');
        // When no comma is left, npos makes substr take the whole remainder; a missing semicolon
        // works the same way on the next line.
        std::string_view item = rest.substr(0, comma);
        item = item.substr(0, item.find(';'));
        item = trimmed(item);
        if (!item.empty()) types.insert(std::string(item));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return types;
}

std::optional<std::set<int>> HTTPRequestOperation::acceptableStatusCodes() { return acceptedStatusCodes().get(); }

void HTTPRequestOperation::addAcceptableStatusCodes(const std::set<int>& codes) { acceptedStatusCodes().widen(codes); }

std::optional<std::set<std::string>> HTTPRequestOperation::acceptableContentTypes() { return acceptedContentTypes().get(); }

void HTTPRequestOperation::addAcceptableContentTypes(const std::set<std::string>& types) { acceptedContentTypes().widen(types); }

// Null before a response has arrived and for a response that is not HTTP, so callers check it
// before use.
NSHTTPURLResponsePtr HTTPRequestOperation::HTTPResponse() const {
    return std::dynamic_pointer_cast<const NSHTTPURLResponse>(response());
}

// No response counts as not acceptable. That is why error() tests for a response first: otherwise
// an unanswered operation would report a bad status.
bool HTTPRequestOperation::hasAcceptableStatusCode() const {
    const auto reply = response();
    if (!reply) return false;
    const auto http = std::dynamic_pointer_cast<const NSHTTPURLResponse>(reply);
    // A response that is not HTTP has no status and is judged as 200, which the default set
    // accepts.
    const int code = http ? http->statusCode() : 200;
    const auto codes = classAcceptableStatusCodes();
    return !codes || codes->count(code) > 0;
}

bool HTTPRequestOperation::hasAcceptableContentType() const {
    const auto reply = response();
    if (!reply) return false;
    // A reply that names no type is judged as application/octet-stream, so it is refused once a
    // set without that type is in force.
    const std::string type = reply->MIMEType().value_or("application/octet-stream");
    const auto types = classAcceptableContentTypes();
    return !types || types->count(type) > 0;
}

// Relies on the ascending order of std::set to fold runs. For 200, 204, 206, 207, 208: 200 and 204
// have no direct successor and stand alone, while 206 extends to 208, giving "200,204,206-208". An
// empty set gives an empty string.
std::string HTTPRequestOperation::statusCodesText(const std::set<int>& codes) {
    std::string out;
    auto it = codes.begin();
    while (it != codes.end()) {
        const int first = *it;
        int last = first;
        ++it;
        while (it != codes.end() && *it == last + 1) last = *it++;
        if (!out.empty()) out += ",";
        out += first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
    }
    return out;
}

std::string HTTPRequestOperation::contentTypesText(const std::set<std::string>& types) {
    Array items;
    for (const auto& type : types) items.emplace_back(type);
    return "{" + Value(std::move(items)).description() + "}";
}

Dictionary HTTPRequestOperation::acceptanceErrorUserInfo(const std::string& description) const {
    Dictionary userInfo;
    if (auto text = responseString()) userInfo.set(NSLocalizedRecoverySuggestionErrorKey, Value(*text));
    const NSURLRequest sent = request();
    userInfo.set(NSURLErrorFailingURLErrorKey, Value(sent.URL().absoluteString()));
    // The request, and the response below, are stored as description text, not as objects, so they
    // can be printed but not used as a request or response again.
    userInfo.set(NetClientOperationFailingURLRequestErrorKey, Value(sent.description()));
    if (auto reply = response()) userInfo.set(NetClientOperationFailingURLResponseErrorKey, Value(reply->description()));
    userInfo.set(NSLocalizedDescriptionKey, Value(description));
    return userInfo;
}

// The order sets the priority: status, then content type, then the base class's error. A bad
// status therefore hides a bad type, and also a transport failure that came after the response.
std::optional<NSError> HTTPRequestOperation::error() const {
    const NSURLResponsePtr reply = response();
    if (reply && !hasAcceptableStatusCode()) {
        const auto http = HTTPResponse();
        const int code = http ? http->statusCode() : 200;
        const std::string description = stringWithFormat(
            "Expected status code in (%@), got %d", statusCodesText(classAcceptableStatusCodes().value_or(std::set<int>())), code);
        return NSError(NetClientErrorDomain, NSURLErrorBadServerResponse, acceptanceErrorUserInfo(description));
    }
    if (reply && !hasAcceptableContentType()) {
        const auto data = responseData();
        // A wrong type matters just when there are bytes to misread; with an empty or absent body
        // the base class's error decides.
        if (data && !data->empty()) {
            const std::string description =
                stringWithFormat("Expected content type %@, got %@",
                                 contentTypesText(classAcceptableContentTypes().value_or(std::set<std::string>())),
                                 reply->MIMEType() ? Value(*reply->MIMEType()) : Value());
            return NSError(NetClientErrorDomain, NSURLErrorCannotDecodeContentData, acceptanceErrorUserInfo(description));
        }
    }
    return URLConnectionOperation::error();
}

// A charset named by the reply wins. Otherwise the part of Content-Type before the slash decides:
// "text/html" gives "text" and so Latin-1. A response that is not HTTP, or has no such header,
// leaves the choice to the base.
bool HTTPRequestOperation::readsTextAsLatin1() const {
    const auto reply = response();
    if (!reply || reply->textEncodingName()) return false;
    const auto http = HTTPResponse();
    const auto contentType = http ? http->valueForHTTPHeaderField("Content-Type") : std::nullopt;
    if (!contentType) return false;
    const std::string_view type = trimmed(*contentType);
    return type.substr(0, type.find('/')) == "text";
}

NSStringEncoding HTTPRequestOperation::responseTextEncoding() const {
    return readsTextAsLatin1() ? NSISOLatin1StringEncoding : responseStringEncoding();
}

std::int64_t HTTPRequestOperation::totalContentLength() const {
    const NSURLResponsePtr reply = response();
    if (const auto range = contentRangeOf(HTTPResponse())) return range->second;
    return reply ? reply->expectedContentLength() : NSURLResponseUnknownLength;
}

std::int64_t HTTPRequestOperation::offsetContentLength() const {
    const auto range = contentRangeOf(HTTPResponse());
    return range ? range->first : 0;
}

// After a pause, a server may ignore the range and answer 200 with the whole body. Appending that
// to the bytes already kept would corrupt the result, so the stream is reset before it is opened.
void HTTPRequestOperation::connectionDidReceiveResponse(NSURLConnection&, const NSURLResponsePtr& response) {
    setResponse(response);
    // A part of the whole (206) continues the same stream; any other reply starts it over.
    const NSOutputStreamPtr stream = outputStream();
    if (!contentRangeOf(std::dynamic_pointer_cast<const NSHTTPURLResponse>(response)) && stream) {
        // A stream that reports a file offset is rewound in place. One that reports none is
        // replaced, and only if it already holds bytes.
        if (stream->fileCurrentOffset()) {
            stream->setFileCurrentOffset(0);
        } else if (stream->lengthWrittenToMemory() > 0) {
            replaceOutputStream(std::make_shared<ResponseBodyStream>());
        }
    }
    openOutputStream(response);
}

// Turns the bytes held so far into the range of the next request: 1000 bytes give "bytes=1000-",
// and none give "bytes=0-", which is the whole.
void HTTPRequestOperation::pause() {
    const NSOutputStreamPtr stream = outputStream();
    std::uint64_t received = 0;
    if (stream) received = stream->fileCurrentOffset() ? std::uint64_t(*stream->fileCurrentOffset()) : stream->lengthWrittenToMemory();
    NSURLRequest ranged = request();
    // If-Range asks for the rest just when the entity still has this tag. If it has changed, the
    // server sends the whole with a 200, and connectionDidReceiveResponse starts the stream over.
    if (const auto http = HTTPResponse())
        if (auto tag = http->valueForHTTPHeaderField("ETag")) ranged.setValue(*tag, "If-Range");
    ranged.setValue("bytes=" + std::to_string(received) + "-", "Range");
    // The ranged request is in place before the base class pauses, ready for the resume.
    setRequest(std::move(ranged));
    URLConnectionOperation::pause();
}

DispatchQueuePtr HTTPRequestOperation::successCallbackQueue() const { return successCallbackQueue_.load(); }

void HTTPRequestOperation::setSuccessCallbackQueue(DispatchQueuePtr queue) { successCallbackQueue_.store(std::move(queue)); }

DispatchQueuePtr HTTPRequestOperation::failureCallbackQueue() const { return failureCallbackQueue_.load(); }

void HTTPRequestOperation::setFailureCallbackQueue(DispatchQueuePtr queue) { failureCallbackQueue_.store(std::move(queue)); }

DispatchQueuePtr HTTPRequestOperation::successQueueOrMain() const {
    // Loaded once into a local, so another thread clearing the queue between the test and the
    // return cannot make this return null.
    auto queue = successCallbackQueue();
    return queue ? queue : DispatchQueue::main();
}

DispatchQueuePtr HTTPRequestOperation::failureQueueOrMain() const {
    auto queue = failureCallbackQueue();
    return queue ? queue : DispatchQueue::main();
}

void HTTPRequestOperation::setCompletionBlockWithSuccess(Success success, Failure failure) {
    // Weakly: a started operation keeps itself until its completion has run.
    std::weak_ptr<HTTPRequestOperation> weak = std::static_pointer_cast<HTTPRequestOperation>(self());
    // The operation stores this block, so a strong pointer inside it would form a cycle and
    // neither would be freed.
    setCompletionBlock([weak, success = std::move(success), failure = std::move(failure)] {
        // Strong from here on: the posted callbacks carry this pointer and keep the operation
        // alive until they have run.
        auto operation = weak.lock();
        if (!operation) return;
        if (operation->error()) {
            if (failure)
                operation->failureQueueOrMain()->async([operation, failure] { failure(operation, *operation->error()); });
        } else if (success) {
            operation->successQueueOrMain()->async([operation, success] {
                const auto data = operation->responseData();
                success(operation, data ? Value(*data) : Value());
            });
        }
    });
}
