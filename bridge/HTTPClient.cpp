/*
 * Turns a base URL, default headers and two encodings into requests, wraps requests in operations
 * and runs them on the client's own queue. The path-based calls pass through requestWithMethod,
 * then HTTPRequestOperationWithRequest, then the queue; a batch adds a closing operation that
 * depends on all the others. Separately, a reachability watcher on the main run loop feeds
 * reachabilityChanged, which stores the status and tells the status block and notification
 * listeners. Watching needs a client already held by a shared_ptr, so the factory functions start
 * it after construction, and the destructor ends it.
 */
#include "bridge/HTTPClient.h"

#include <cmath>
#include <cstdio>

#include "bridge/ImageRequestOperation.h"
#include "bridge/JSONRequestOperation.h"
#include "bridge/PropertyListRequestOperation.h"
#include "bridge/QueryStringPair.h"
#include "bridge/XMLRequestOperation.h"
#include "bridge/StreamingMultipartFormData.h"
#include "platform/dispatch/DispatchGroup.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSAssert.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/StringFormat.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIScreen.h"

namespace {

// Packs three bytes into 24 bits and emits them as four 6-bit indexes into the alphabet: "a:b" is
// 0x613A62, the indexes 24, 19, 41, 34, so "YTpi". Empty text gives empty output.
std::string base64(const std::string& text) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size rather than i < size - 2, because the unsigned subtraction would
    // wrap around for texts shorter than two bytes.
    for (; i + 2 < text.size(); i += 3) {
        // The casts keep bytes from 0x80 up from being sign-extended, which would set the high
        // bits and push the index past the alphabet.
        const unsigned n = (unsigned char)text[i] << 16 | (unsigned char)text[i + 1] << 8 | (unsigned char)text[i + 2];
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    // One byte left over: its 8 bits fill two characters, the second padded with zero bits, and
    // "==" completes the group. "a" gives "YQ==".
    if (i + 1 == text.size()) {
        const unsigned n = (unsigned char)text[i] << 16;
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == text.size()) {
        // Two bytes left over: 16 bits need three characters and one "=". "ab" gives "YWI=".
        const unsigned n = (unsigned char)text[i] << 16 | (unsigned char)text[i + 1] << 8;
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

// Escapes in a single pass, so the ampersands it writes are not escaped again: "a<&" becomes
// "a&lt;&amp;". Quotes stay as they are, which is enough because the result is used only as
// element content, not inside attributes.
std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// The value as the elements of an XML property list; false for a value a property list
// cannot hold (null, an object).
bool writePropertyList(const Value& value, std::string& out) {
    // Recurses through arrays and dictionaries and appends as it goes, so after false the output
    // holds a half-written document that the caller must drop.
    switch (value.type()) {
    case Value::Type::Bool: out += value.asBool() ? "<true/>" : "<false/>"; return true;
    case Value::Type::Integer: out += "<integer>" + std::to_string(value.asInteger()) + "</integer>"; return true;
    case Value::Type::Unsigned: out += "<integer>" + std::to_string(value.asUnsigned()) + "</integer>"; return true;
    case Value::Type::Double:
        // NaN and the infinities are refused here, which makes the whole document fail.
        if (!std::isfinite(value.asDouble())) return false;
        out += "<real>" + value.description() + "</real>";
        return true;
    case Value::Type::String: out += "<string>" + xmlEscaped(value.asString()) + "</string>"; return true;
    case Value::Type::Date: {
        // Rounds down rather than towards zero, so times before 1970 land in the right second:
        // -0.5 becomes -1, which is 1969-12-31T23:59:59Z.
        const std::time_t seconds = std::time_t(std::floor(value.asDate().secondsSince1970));
        std::tm utc{};
        // UTC rather than local time, because the format below ends in a literal Z. The _r form
        // fills a local struct instead of a buffer shared between threads.
        gmtime_r(&seconds, &utc);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
        out += std::string("<date>") + text + "</date>";
        return true;
    }
    case Value::Type::Bytes: {
        const Bytes& bytes = value.asBytes();
        // Goes through a string because base64 takes one; the copy is made by length, so zero
        // bytes survive.
        out += "<data>" + base64(std::string(bytes.begin(), bytes.end())) + "</data>";
        return true;
    }
    case Value::Type::Array:
        out += "<array>";
        for (const auto& element : value.asArray())
            if (!writePropertyList(element, out)) return false;
        out += "</array>";
        return true;
    case Value::Type::Dictionary:
        out += "<dict>";
        for (const auto& [key, element] : value.asDictionary()) {
            out += "<key>" + xmlEscaped(key) + "</key>";
            // One unsupported value at any depth fails the whole document; nothing is skipped or
            // replaced.
            if (!writePropertyList(element, out)) return false;
        }
        out += "</dict>";
        return true;
    default: return false;
    }
}

// Joins the user's languages in their stored order, for example "fr, de", passing over entries
// that are not strings. When none remain, the locale supplies a single tag such as "en-GB", or
// "en" if it has no language code, so the result is never empty.
std::string preferredLanguages() {
    std::string joined;
    if (auto languages = NSUserDefaults::standardUserDefaults().arrayForKey("AppleLanguages")) {
        for (const auto& language : *languages) {
            if (!language.isString()) continue;
            if (!joined.empty()) joined += ", ";
            joined += language.asString();
        }
    }
    if (joined.empty()) {
        const NSLocale locale = NSLocale::currentLocale();
        joined = locale.languageCode().empty() ? "en" : locale.languageCode();
        if (!locale.countryCode().empty()) joined += "-" + locale.countryCode();
    }
    return joined;
}

// Only logs; the caller carries on with the request it has.
void logSerialisingError(const char* method, const std::string& error) {
    logLine(stringWithFormat("%@ %@: %@", "HTTPClient", method, error));
}

}  // namespace

// The table is built once, on the first call, and handed out by copy. An unknown name is kept in
// the result, so a client restored from an archive still lists it and archives it again.
HTTPOperationClass HTTPOperationClass::named(const std::string& name) {
    static const std::vector<HTTPOperationClass> known{
        of<HTTPRequestOperation>("HTTPRequestOperation"), of<JSONRequestOperation>("JSONRequestOperation"),
        of<ImageRequestOperation>("ImageRequestOperation"), of<PropertyListRequestOperation>("PropertyListRequestOperation"),
        of<XMLRequestOperation>("XMLRequestOperation")};
    for (const auto& operationClass : known)
        if (operationClass.name == name) return operationClass;
    return HTTPOperationClass{name, {}, {}};
}

HTTPClientPtr HTTPClient::clientWithBaseURL(const std::optional<NSURL>& url) {
    NSParameterAssert(url);
    HTTPClientPtr client(new HTTPClient(*url));
    // Cannot move into the constructor: it calls shared_from_this, which needs a shared_ptr that
    // already owns the client.
    client->startMonitoringNetworkReachability();
    return client;
}

HTTPClient::HTTPClient(NSURL baseURL) : baseURL_(std::move(baseURL)), operationQueue_(NSOperationQueue::create()) {
    const std::string& text = baseURL_.absoluteString();
    // A relative path replaces whatever follows the last slash of the base, so with the base path
    // "/v1" the path "users" would resolve to "/users". With the slash added it resolves to
    // "/v1/users". A base without a path is left alone.
    if (!baseURL_.path().empty() && text.back() != '/')
        if (auto withSlash = NSURL::URLWithString(text + "/")) baseURL_ = *withSlash;

    // The language list is followed by a lower-weighted English fallback, for example "fr, de,
    // en-us;q=0.8".
    defaultHeaders_.setValue(stringWithFormat("%@, en-us;q=0.8", preferredLanguages()), "Accept-Language");
    const NSBundle& bundle = NSBundle::mainBundle();
    Value executable = bundle.objectForInfoDictionaryKey("CFBundleExecutable");
    // The bundle identifier stands in when the executable name is missing or is not a string.
    if (!executable.isString()) executable = bundle.objectForInfoDictionaryKey("CFBundleIdentifier");
    // The device the program runs as (--device), read once for this client.
    const UIDevice& device = UIDevice::currentDevice();
    const double scale = UIScreen::mainScreen().scale();
    // Gives a form such as "App/1.2 (iPhone; iOS 6.1; Scale/2.00)". A scale of zero or less is
    // reported as 1.00.
    defaultHeaders_.setValue(stringWithFormat("%@/%@ (%@; iOS %@; Scale/%0.2f)", executable,
                                              bundle.objectForInfoDictionaryKey("CFBundleVersion"), device.model(),
                                              device.systemVersion(), scale > 0 ? scale : 1.0),
                             "User-Agent");
}

HTTPClient::~HTTPClient() { stopMonitoringNetworkReachability(); }

std::optional<std::string> HTTPClient::defaultValueForHeader(const std::string& header) const {
    return defaultHeaders_.valueForHTTPHeaderField(header);
}

void HTTPClient::setDefaultHeader(const std::string& header, std::optional<std::string> value) {
    defaultHeaders_.setValue(std::move(value), header);
}

// HTTP Basic authentication: "a" and "b" give "Basic YTpi". The username must not contain a colon,
// since the receiver splits the decoded text at the first one.
void HTTPClient::setAuthorizationHeaderWithUsername(const std::string& username, const std::string& password) {
    setDefaultHeader("Authorization", "Basic " + base64(username + ":" + password));
}

void HTTPClient::setAuthorizationHeaderWithToken(const std::string& token) {
    setDefaultHeader("Authorization", "Token token=\"" + token + "\"");
}

void HTTPClient::clearAuthorizationHeader() { setDefaultHeader("Authorization", std::nullopt); }

NSURLRequest HTTPClient::requestWithMethod(const std::optional<std::string>& method, const std::optional<std::string>& path,
                                           const Value& parameters) const {
    NSParameterAssert(method);
    // Without a path the request goes to the base URL itself. A path that cannot form a URL raises
    // on the next line.
    auto url = NSURL::URLWithString(path.value_or(""), baseURL_);
    NSParameterAssert(url);
    NSURLRequest request(*url);
    request.setHTTPMethod(*method);
    // Set before the body is encoded, so that the Content-Type chosen below takes the place of a
    // default one.
    request.setAllHTTPHeaderFields(defaultHeaders_);
    // Without parameters there is no query, no body and no added Content-Type, whatever the
    // method.
    if (parameters.isNone()) return request;

    // The comparison is case-sensitive: "get" would take the body branch.
    if (*method == "GET" || *method == "HEAD" || *method == "DELETE") {
        // Decides the joining character: with y=2, the path "a" becomes "a?y=2" and "a?x=1"
        // becomes "a?x=1&y=2". Only the path argument is searched, not the base URL.
        const bool hasQuery = path && path->find('?') != std::string::npos;
        const std::string text = url->absoluteString() + (hasQuery ? "&" : "?") +
                                 QueryStringPair::queryStringFromParametersWithEncoding(parameters, stringEncoding_);
        // If the longer text does not parse as a URL, the request keeps the one without
        // parameters.
        if (auto withQuery = NSURL::URLWithString(text)) request.setURL(*withQuery);
        return request;
    }

    const std::string charset = IANACharSetNameFromNSStringEncoding(stringEncoding_);
    switch (parameterEncoding_) {
    case FormURLParameterEncoding: {
        request.setValue(stringWithFormat("application/x-www-form-urlencoded; charset=%@", charset), "Content-Type");
        const std::string query = QueryStringPair::queryStringFromParametersWithEncoding(parameters, stringEncoding_);
        // Text that the chosen encoding cannot represent is sent as the string's own bytes
        // instead.
        request.setHTTPBody(bytesFromString(query, stringEncoding_).value_or(Bytes(query.begin(), query.end())));
        break;
    }
    case JSONParameterEncoding: {
        request.setValue(stringWithFormat("application/json; charset=%@", charset), "Content-Type");
        std::string error;
        // On failure the error is logged and the request is still returned, with its Content-Type
        // but no body. The property list branch behaves the same way.
        if (auto json = parameters.toJSON(false, &error)) {
            request.setHTTPBody(Bytes(json->begin(), json->end()));
        } else {
            logSerialisingError("requestWithMethod:path:parameters:", error);
        }
        break;
    }
    case PropertyListParameterEncoding: {
        request.setValue(stringWithFormat("application/x-plist; charset=%@", charset), "Content-Type");
        std::string plist =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">";
        // The body is set only after the whole tree was written, so a partial document is never
        // sent.
        if (writePropertyList(parameters, plist)) {
            plist += "</plist>\n";
            request.setHTTPBody(Bytes(plist.begin(), plist.end()));
        } else {
            logSerialisingError("requestWithMethod:path:parameters:", "a value a property list cannot hold");
        }
        break;
    }
    }
    return request;
}

NSURLRequest HTTPClient::multipartFormRequestWithMethod(const std::string& method, const std::optional<std::string>& path,
                                                       const Value& parameters,
                                                       const std::function<void(MultipartFormData& formData)>& block) const {
    if (method == "GET" || method == "HEAD") raiseParameterAssertion("method != \"GET\" && method != \"HEAD\"");
    // Made with no parameters on purpose: they become form parts below, and passing them here
    // would also put them in a query or an encoded body.
    StreamingMultipartFormData formData(requestWithMethod(method, path, Value()), stringEncoding_);
    if (!parameters.isNone()) {
        // Nested parameters are flattened first, so each pair holds one field name and one value.
        for (const auto& pair : QueryStringPair::pairsFromKeyAndValue("", parameters)) {
            const Value& value = pair.value();
            Bytes data;
            if (value.isBytes()) {
                data = value.asBytes();
            } else if (!value.isNone()) {
                const std::string text = value.isString() || value.isNumber() ? value.stringValue() : value.description();
                data = bytesFromString(text, stringEncoding_).value_or(Bytes(text.begin(), text.end()));
            }
            // Reached for null values too; they become a part with empty content, so the field
            // name is still sent.
            formData.appendPartWithFormData(data, pair.field().stringValue());
        }
    }
    // Runs at once, after the parameters, so its parts follow theirs. The form data is a local
    // object: the block must not keep a reference to it.
    if (block) block(formData);
    return formData.requestByFinalizingMultipartFormData();
}

bool HTTPClient::registerHTTPOperationClass(const HTTPOperationClass& operationClass) {
    // An empty factory marks a class that is not an HTTP request operation, or a name that
    // HTTPOperationClass::named does not know.
    if (!operationClass.create) return false;
    // Removing an earlier entry of the same name first keeps names unique in the list when a class
    // is registered twice.
    unregisterHTTPOperationClass(operationClass.name);
    registeredClasses_.insert(registeredClasses_.begin(), operationClass);
    return true;
}

// Removes by name; a name that is not registered changes nothing.
void HTTPClient::unregisterHTTPOperationClass(const std::string& name) {
    registeredClasses_.erase(std::remove_if(registeredClasses_.begin(), registeredClasses_.end(),
                                            [&](const HTTPOperationClass& c) { return c.name == name; }),
                             registeredClasses_.end());
}

std::vector<std::string> HTTPClient::registeredHTTPOperationClassNames() const {
    std::vector<std::string> names;
    for (const auto& operationClass : registeredClasses_) names.push_back(operationClass.name);
    return names;
}

HTTPRequestOperationPtr HTTPClient::HTTPRequestOperationWithRequest(const NSURLRequest& request, HTTPRequestOperation::Success success,
                                                                    HTTPRequestOperation::Failure failure) const {
    HTTPRequestOperationPtr operation;
    // A class lacking either function is passed over, as is one whose factory returns null; the
    // search then goes on with the next class.
    for (auto it = registeredClasses_.rbegin(); it != registeredClasses_.rend() && !operation; ++it)
        if (it->create && it->canProcessRequest && it->canProcessRequest(request)) operation = it->create(request);
    // The plain operation is the fallback, so the result is never null and the calls below can use
    // it directly.
    if (!operation) operation = std::make_shared<HTTPRequestOperation>(request);
    operation->setCompletionBlockWithSuccess(std::move(success), std::move(failure));
    operation->setCredential(defaultCredential_);
    return operation;
}

void HTTPClient::enqueueHTTPRequestOperation(const HTTPRequestOperationPtr& operation) { operationQueue_->addOperation(operation); }

void HTTPClient::cancelAllHTTPOperationsWithMethod(const std::optional<std::string>& method, const std::string& path) {
    // Built by the same function as real requests, so the base URL and path resolve identically
    // and the URLs can be compared. The query counts: an operation for "a?x=1" is matched by the
    // path "a?x=1", not by "a".
    const NSURL url = requestWithMethod(method.value_or("GET"), path, Value()).URL();
    for (const auto& queued : operationQueue_->operations()) {
        auto operation = std::dynamic_pointer_cast<HTTPRequestOperation>(queued);
        // The queue also holds the closing block operations of batches, which have no request to
        // compare.
        if (!operation) continue;
        const NSURLRequest request = operation->request();
        // Without a method argument, GET serves only to build the URL above, and operations of
        // every method with that URL are cancelled.
        if (request.URL() == url && (!method || request.HTTPMethod() == *method)) operation->cancel();
    }
}

void HTTPClient::enqueueBatchOfHTTPRequestOperationsWithRequests(const std::vector<NSURLRequest>& requests, BatchProgress progress,
                                                                 BatchCompletion completion) {
    std::vector<HTTPRequestOperationPtr> operations;
    // No callbacks of their own: the caller learns the results from the operations passed to the
    // completion.
    for (const auto& request : requests) operations.push_back(HTTPRequestOperationWithRequest(request, nullptr, nullptr));
    enqueueBatchOfHTTPRequestOperations(operations, std::move(progress), std::move(completion));
}

void HTTPClient::enqueueBatchOfHTTPRequestOperations(const std::vector<HTTPRequestOperationPtr>& operations, BatchProgress progress,
                                                     BatchCompletion completion) {
    // Two mechanisms work together. The dependencies hold batchDone back until every operation has
    // finished, and the group holds the completion back until every progress step has run on its
    // callback queue. An empty batch calls the completion with an empty list and never calls
    // progress.
    DispatchGroup group;
    // Atomic: each operation may call back on a queue of its own.
    auto finished = std::make_shared<std::atomic<std::size_t>>(0);
    const std::size_t total = operations.size();
    auto batchDone = NSBlockOperation::blockOperationWithBlock([group, operations, completion]() mutable {
        group.notify(DispatchQueue::main(), [operations, completion] {
            if (completion) completion(operations);
        });
    });
    for (const auto& operation : operations) {
        // Entered before anything is queued and left in the progress step, once per operation. A
        // missing leave would keep the completion from ever running.
        group.enter();
        // Setting a completion block replaces the present one, which may carry the success and
        // failure callbacks, so it is saved here and called first.
        std::function<void()> earlier = operation->completionBlock();
        const DispatchQueuePtr queue = operation->successCallbackQueue() ? operation->successCallbackQueue() : DispatchQueue::main();
        // Counted on the callback queue, after the operation's own callbacks were queued there.
        operation->setCompletionBlock([earlier, queue, group, finished, total, progress]() mutable {
            if (earlier) earlier();
            queue->async([group, finished, total, progress]() mutable {
                // Each operation gets its own number from 1 to total, whether it succeeded or
                // failed. With callback queues that differ, progress calls can overlap or arrive
                // out of order.
                const std::size_t count = ++*finished;
                if (progress) progress(count, total);
                group.leave();
            });
        });
        batchDone->addDependency(operation);
    }
    // Queued only after all blocks and dependencies are in place; an operation started earlier
    // could finish before it was counted.
    for (const auto& operation : operations) operationQueue_->addOperation(operation);
    operationQueue_->addOperation(batchDone);
}

void HTTPClient::enqueueMethod(const std::string& method, const std::string& path, const Value& parameters,
                               HTTPRequestOperation::Success success, HTTPRequestOperation::Failure failure) {
    // The shared route of the five path calls below: build the request, choose an operation for
    // it, queue it.
    enqueueHTTPRequestOperation(
        HTTPRequestOperationWithRequest(requestWithMethod(method, path, parameters), std::move(success), std::move(failure)));
}

void HTTPClient::getPath(const std::string& path, const Value& parameters, HTTPRequestOperation::Success success,
                         HTTPRequestOperation::Failure failure) {
    // Parameters end up in the query string, as they do for DELETE; POST, PUT and PATCH send them
    // as a body in the client's parameter encoding.
    enqueueMethod("GET", path, parameters, std::move(success), std::move(failure));
}

void HTTPClient::postPath(const std::string& path, const Value& parameters, HTTPRequestOperation::Success success,
                          HTTPRequestOperation::Failure failure) {
    enqueueMethod("POST", path, parameters, std::move(success), std::move(failure));
}

void HTTPClient::putPath(const std::string& path, const Value& parameters, HTTPRequestOperation::Success success,
                         HTTPRequestOperation::Failure failure) {
    enqueueMethod("PUT", path, parameters, std::move(success), std::move(failure));
}

void HTTPClient::deletePath(const std::string& path, const Value& parameters, HTTPRequestOperation::Success success,
                            HTTPRequestOperation::Failure failure) {
    enqueueMethod("DELETE", path, parameters, std::move(success), std::move(failure));
}

void HTTPClient::patchPath(const std::string& path, const Value& parameters, HTTPRequestOperation::Success success,
                           HTTPRequestOperation::Failure failure) {
    enqueueMethod("PATCH", path, parameters, std::move(success), std::move(failure));
}

void HTTPClient::setReachabilityStatusChangeBlock(std::function<void(NetworkReachabilityStatus status)> block) {
    // Replaces the earlier block and does not report the current status; the new block first hears
    // of the next change.
    reachabilityStatusBlock_ = std::move(block);
}

void HTTPClient::startMonitoringNetworkReachability() {
    // Ends an earlier watch first, so calling this twice does not leave two watchers scheduled.
    stopMonitoringNetworkReachability();
    const std::string host = baseURL_.host();
    networkReachability_ = SCNetworkReachability::createWithName(host);
    // Without a watcher the status simply stays what it was.
    if (!networkReachability_) return;
    // The client owns the watcher and the watcher owns the callback, so a strong reference here
    // would form a cycle and the client would never be destroyed.
    std::weak_ptr<HTTPClient> weak = std::static_pointer_cast<HTTPClient>(shared_from_this());
    networkReachability_->setCallback([weak](SCNetworkReachabilityFlags flags) {
        if (auto client = weak.lock()) client->reachabilityChanged(flags, true);
    });
    networkReachability_->scheduleWithMainRunLoop();
    if (baseURL_.hostIsNumericAddress()) {
        // No callback comes for an address: the status is worked out now.
        const SCNetworkReachabilityFlags flags = networkReachability_->flags();
        // Queued rather than called directly, so the caller can still set a status block after
        // this returns on the main thread. Passing false means the block is told but no
        // notification is posted.
        DispatchQueue::main()->asyncFor(weak, [flags](HTTPClient& client) { client.reachabilityChanged(flags, false); });
    }
}

void HTTPClient::stopMonitoringNetworkReachability() {
    // Makes repeated calls harmless, including the one from the destructor after an explicit stop.
    // The last known status is kept.
    if (!networkReachability_) return;
    networkReachability_->unscheduleFromMainRunLoop();
    networkReachability_ = nullptr;
}

void HTTPClient::reachabilityChanged(SCNetworkReachabilityFlags flags, bool notify) {
    // A host that still needs a connection to be set up counts as not reachable. Reachability is
    // settled before the WWAN flag is looked at: Reachable with IsWWAN gives ViaWWAN, IsWWAN alone
    // gives NotReachable.
    const bool reachable = (flags & kSCNetworkReachabilityFlagsReachable) && !(flags & kSCNetworkReachabilityFlagsConnectionRequired);
    const NetworkReachabilityStatus status = !reachable                                  ? NetworkReachabilityStatusNotReachable
                                             : (flags & kSCNetworkReachabilityFlagsIsWWAN) ? NetworkReachabilityStatusReachableViaWWAN
                                                                                          : NetworkReachabilityStatusReachableViaWiFi;
    // Stored before anyone is told, so a block that asks the client for its status sees the new
    // one.
    reachabilityStatus_ = status;
    if (reachabilityStatusBlock_) reachabilityStatusBlock_(status);
    if (notify)
        DispatchQueue::main()->async([status] {
            NSNotificationCenter::defaultCenter().postNotificationName(
                NetworkingReachabilityDidChangeNotification, Dictionary{{NetClientReachabilityNotificationStatusItem, Value(int(status))}});
        });
}

HTTPClientPtr HTTPClient::copy() const {
    // The constructor gives the copy an operation queue of its own; operations already queued stay
    // with the original. Its status starts as Unknown.
    HTTPClientPtr client(new HTTPClient(baseURL_));
    client->stringEncoding_ = stringEncoding_;
    client->parameterEncoding_ = parameterEncoding_;
    client->registeredClasses_ = registeredClasses_;
    client->defaultHeaders_ = defaultHeaders_;
    client->reachabilityStatusBlock_ = reachabilityStatusBlock_;
    // Comes last, so the first report already finds the copied status block.
    client->startMonitoringNetworkReachability();
    return client;
}

void HTTPClient::encodeWithCoder(NSCoder& coder) const {
    coder.encodeObject(Value(baseURL_.absoluteString()), "baseURL");
    coder.encodeInt64(std::int64_t(stringEncoding_), "stringEncoding");
    coder.encodeInt64(parameterEncoding_, "parameterEncoding");
    Array names;
    // Only names are stored, because the functions inside a class entry cannot be archived;
    // initWithCoder looks them up again.
    for (const auto& operationClass : registeredClasses_) names.emplace_back(operationClass.name);
    coder.encodeObject(Value(std::move(names)), "registeredHTTPOperationClassNames");
    Dictionary headers;
    for (const auto& [name, value] : defaultHeaders_) headers.set(name, Value(value));
    coder.encodeObject(Value(std::move(headers)), "defaultHeaders");
}

HTTPClientPtr HTTPClient::initWithCoder(const NSCoder& coder) {
    const auto text = coder.decodeStringForKey("baseURL");
    const auto url = text ? NSURL::URLWithString(*text) : std::nullopt;
    // Checked here because clientWithBaseURL would raise on a missing URL, while a bad archive
    // should only give nullptr.
    if (!url) return nullptr;
    HTTPClientPtr client = clientWithBaseURL(url);
    // A key missing from the archive leaves the default in place; the same holds for the parameter
    // encoding.
    if (coder.containsValueForKey("stringEncoding")) client->stringEncoding_ = NSStringEncoding(coder.decodeInt64ForKey("stringEncoding"));
    if (coder.containsValueForKey("parameterEncoding"))
        client->parameterEncoding_ = HTTPClientParameterEncoding(std::int32_t(coder.decodeInt64ForKey("parameterEncoding")));
    if (const Value& names = coder.decodeObjectForKey("registeredHTTPOperationClassNames"); names.isArray()) {
        client->registeredClasses_.clear();
        // Appended directly to keep the archived order. registerHTTPOperationClass inserts at the
        // front, which would reverse the list, and refuses names without a factory.
        for (const auto& name : names.asArray())
            if (name.isString()) client->registeredClasses_.push_back(HTTPOperationClass::named(name.asString()));
    }
    if (const Value& headers = coder.decodeObjectForKey("defaultHeaders"); headers.isDictionary()) {
        // Starts from an empty set, so headers the constructor made, such as User-Agent, give way
        // to the archived ones, and a header removed before archiving stays removed.
        client->defaultHeaders_ = HTTPHeaderFields();
        for (const auto& [name, value] : headers.asDictionary())
            if (value.isString()) client->defaultHeaders_.setValue(value.asString(), name);
    }
    return client;
}

std::string HTTPClient::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    Dictionary headers;
    for (const auto& [name, value] : defaultHeaders_) headers.set(name, Value(value));
    Array names;
    for (const auto& name : registeredHTTPOperationClassNames()) names.emplace_back(name);
    return stringWithFormat("<%@: %@, baseURL: %@, defaultHeaders: %@, registeredOperationClasses: %@, operationQueue: %@>",
                            className(), std::string(address), baseURL_.absoluteString(), Value(std::move(headers)),
                            Value(std::move(names)), operationQueue_->description());
}
