#include "webserver/http/HTTPConnection.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSAssert.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/net/PercentEncoding.h"
#include "webserver/http/HTTPAsyncFileResponse.h"
#include "webserver/http/HTTPConnectionTags.h"
#include "webserver/http/HTTPFieldText.h"
#include "webserver/http/HTTPFileResponse.h"
#include "webserver/http/HTTPLog.h"
#include "webserver/http/HTTPLogPrefix.h"
#include "webserver/http/HTTPServer.h"
#include "webserver/http/WebSocket.h"
#include "webserver/http/RequestBodyFraming.h"

namespace {

constexpr double kInterimWriteTimeout = 30;
constexpr std::uint64_t kChunkedBodyLength = ~std::uint64_t(0);
// Files up to this length are read at once, on the connection queue.
constexpr std::uint64_t kSmallFileLength = 65536;

using SteadyClock = std::chrono::steady_clock;

// Seconds of the program's time until a wall-clock deadline: the socket scales its time-outs.
double programSecondsUntil(SteadyClock::time_point deadline) {
    const auto unit = std::chrono::duration<double>(TimeScale::scaled(1.0)).count();
    const auto left = std::chrono::duration<double>(deadline - SteadyClock::now()).count();
    if (left <= 0 || unit <= 0) return 0;
    return left / unit;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// The path part of a request target, with "." and ".." segments removed as a URL resolved
// against the root would have them (they cannot climb above the root there).
std::string requestPath(std::string_view target) {
    if (const auto cut = target.find_first_of("?#"); cut != std::string_view::npos) target = target.substr(0, cut);
    for (std::string_view scheme : {"http://", "https://"}) {
        if (startsWith(target, scheme)) {
            const auto slash = target.find('/', scheme.size());
            target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
            break;
        }
    }
    if (!target.empty() && target.front() == '/') target.remove_prefix(1);

    std::vector<std::string_view> segments;
    bool trailingSlash = false;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = target.find('/', start);
        const bool last = slash == std::string_view::npos;
        if (last) slash = target.size();
        const std::string_view segment = target.substr(start, slash - start);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
            trailingSlash = last;
        } else if (segment == ".") {
            trailingSlash = last;
        } else if (!last) {
            segments.push_back(segment);
        } else {
            if (!segment.empty()) segments.push_back(segment);
            trailingSlash = segment.empty();
        }
        if (last) break;
        start = slash + 1;
    }
    std::string path;
    for (const auto& segment : segments) {
        path += '/';
        path += segment;
    }
    if (path.empty() || trailingSlash) path += '/';
    return path;
}

bool isInside(std::string_view path, std::string_view root) {
    if (path == root) return true;
    const std::string prefix = root.size() > 0 && root.back() == '/' ? std::string(root) : std::string(root) + "/";
    return startsWith(path, prefix);
}

}  // namespace

// ----- Life of the connection -----

HTTPConnection::~HTTPConnection() {
    if (asyncSocket_) {
        asyncSocket_->setDelegate(std::weak_ptr<AsyncSocketDelegate>(), nullptr);
        asyncSocket_->disconnect();
    }
}

void HTTPConnection::initWithAsyncSocket(AsyncSocketPtr socket, HTTPConfigPtr configuration) {
    config_ = configuration ? std::move(configuration) : HTTPConfig::initWithServer({}, std::nullopt);
    connectionQueue_ = config_->queue() ? config_->queue() : DispatchQueue::serial("HTTPConnection");
    asyncSocket_ = std::move(socket);
    asyncSocket_->setDelegate(weak_from_this(), connectionQueue_);
}

void HTTPConnection::start() {
    connectionQueue_->async([self = shared_from_this()] {
        if (self->started_) return;
        self->started_ = true;
        if (self->closedBeforeStart()) return;
        self->startConnection();
    });
}

// The socket reads from the moment it is accepted, while the server is still taking the
// connection in: a client that closes at once may have its socket close before this
// connection is its delegate (the server was told, and had nothing to do) or before the
// server lists it (its death came first). Either way nothing would ever take it off the
// server's list, whose count would never come back to zero; it starts here, after it was
// listed, so the server hears of it now.
bool HTTPConnection::closedBeforeStart() {
    if (asyncSocket_ && !asyncSocket_->isDisconnected()) return false;
    asyncSocket_.reset();
    die();
    return true;
}

void HTTPConnection::stop() {
    connectionQueue_->async([self = shared_from_this()] {
        if (self->asyncSocket_) self->asyncSocket_->disconnect();
    });
}

void HTTPConnection::startConnection() {
    if (!asyncSocket_) return;
    if (isSecureServer()) {
        const Array certificates = sslIdentityAndCertificates();
        if (!certificates.empty()) {
            Dictionary settings;
            settings.set("kCFStreamSSLIsServer", true);
            settings.set("kCFStreamSSLCertificates", Value(certificates));
            settings.set("kCFStreamSSLLevel", "kCFStreamSocketSecurityLevelNegotiatedSSL");
            asyncSocket_->startTLS(std::move(settings));
        }
    }
    // A client may end its side once its request is out and still wait for the answer: the
    // end of the input closes the connection only when no answer is due (socketDidCloseReadStream).
    asyncSocket_->setAutoDisconnectOnClosedReadStream(false);
    // A header and its body portion are written separately: without this a small second
    // write would wait for the client's delayed acknowledgement.
    asyncSocket_->performBlock([socket = asyncSocket_.get()] {
        const int fd = socket->socketFD();
        const int on = 1;
        if (fd != -1) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    });
    startReadingRequest();
}

void HTTPConnection::die() {
    auto self = shared_from_this();
    sender_.connectionDidClose();
    NSNotificationCenter::defaultCenter().postNotificationName(HTTPConnectionDidDieNotification, self);
}

void HTTPConnection::refuseConnection() {
    connectionQueue_->async([self = shared_from_this()] {
        if (self->started_) return;
        self->started_ = true;
        if (self->closedBeforeStart()) return;
        HTTPLogWarn("HTTP Server: Error 503 - Service Unavailable: the server holds as many connections as it may");
        self->sender_.writeErrorResponse(503, {{"Connection", "close"}}, kWriteFinalAndClose);
    });
}

std::optional<std::chrono::steady_clock::time_point> HTTPConnection::idleSince() const {
    if (!asyncSocket_ || !awaitingBytes_ || requestBytesReceived_ > 0 || inputEnded_) return std::nullopt;
    return idleSince_;
}

bool HTTPConnection::closeIfIdle() {
    if (!idleSince()) return false;
    awaitingBytes_ = false;
    asyncSocket_->disconnect();
    return true;
}

void HTTPConnection::socketDidCloseReadStream(AsyncSocket&) {
    inputEnded_ = true;
    // Waiting for bytes that cannot come: nothing more will be answered. Otherwise the answer
    // under way goes out first (readMoreBytes closes after it).
    if (awaitingBytes_ && asyncSocket_) asyncSocket_->disconnect();
}

void HTTPConnection::socketDidWriteDataWithTag(AsyncSocket&, long tag) { sender_.socketDidWrite(tag); }

void HTTPConnection::socketDidDisconnect(AsyncSocket&, const std::optional<NSError>&) {
    asyncSocket_.reset();
    die();
}

// ----- Hooks -----

bool HTTPConnection::supportsMethod(const std::string& method, const std::string&) {
    return method == "GET" || method == "HEAD";
}

bool HTTPConnection::expectsRequestBodyFromMethod(const std::string& method, const std::string&) {
    return method == "POST" || method == "PUT";
}

std::uint64_t HTTPConnection::maximumRequestBodySize(const std::string&, const std::string&) {
    return RequestBodyFraming::kMaximumContentLength;
}

bool HTTPConnection::isSecureServer() { return false; }

Array HTTPConnection::sslIdentityAndCertificates() { return {}; }

bool HTTPConnection::isPasswordProtected(const std::string&) { return false; }

WebSocketPtr HTTPConnection::webSocketForURI(const std::string&) { return nullptr; }

void HTTPConnection::prepareForBodyWithSize(std::uint64_t) {}

void HTTPConnection::processBodyData(std::span<const std::uint8_t>) {}

void HTTPConnection::finishBody() {}

std::vector<std::string> HTTPConnection::directoryIndexFileNames() { return {"index.html", "index.htm"}; }

HTTPResponsePtr HTTPConnection::httpResponseForMethod(const std::string&, const std::string& path) {
    auto file = openFileForURI(path);
    if (!file) return nullptr;
    const std::uint64_t length = std::uint64_t(file->attributes.st_size);
    if (!S_ISREG(file->attributes.st_mode)) {
        ::close(file->fd);
        return nullptr;
    }
    // A small file is read at once on this queue and goes out with its header in one write; a
    // larger one is read off the queue, portion by portion.
    if (length <= kSmallFileLength) {
        return HTTPFileResponse::initWithOpenFile(file->fd, std::move(file->path), length, weak_from_this());
    }
    ::close(file->fd);
    return HTTPAsyncFileResponse::initWithFilePath(file->path, weak_from_this());
}

std::optional<DocumentRoot::OpenFile> HTTPConnection::openFileForURI(const std::string& path) {
    const DocumentRoot* root = config_->documentRootDirectory();
    if (root) {
        const auto relative = relativePathForURI(path);
        if (!relative) return std::nullopt;
        DocumentRoot::OpenFile file;
        switch (root->open(*relative, directoryIndexFileNames(), file)) {
        case DocumentRoot::Outcome::Opened: return file;
        case DocumentRoot::Outcome::NotFound: return std::nullopt;
        case DocumentRoot::Outcome::Unchecked: break;
        }
    }
    // Checked the slow way: the path, then where its links lead.
    const auto filePath = filePathForURI(path, false);
    if (!filePath) return std::nullopt;
    DocumentRoot::OpenFile file;
    file.fd = ::open(filePath->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.fd == -1) return std::nullopt;
    if (::fstat(file.fd, &file.attributes) != 0) {
        ::close(file.fd);
        return std::nullopt;
    }
    file.path = *filePath;
    return file;
}

std::optional<std::string> HTTPConnection::relativePathForURI(const std::string& path) {
    const auto relative = stringByRemovingPercentEncoding(requestPath(path));
    if (!relative) return std::nullopt;
    if (relative->find('\0') != std::string::npos) {
        HTTPLogWarn(logPrefix("HTTPConnection", this) + ": Request for file with a NUL character refused");
        return std::nullopt;
    }
    return relative;
}

std::optional<std::string> HTTPConnection::filePathForURI(const std::string& path) {
    return filePathForURI(path, false);
}

std::optional<std::string> HTTPConnection::filePathForURI(const std::string& path, bool allowDirectory) {
    const auto& documentRoot = config_->documentRoot();
    if (!documentRoot) {
        HTTPLogWarn(logPrefix("HTTPConnection", this) + ": No configured document root");
        return std::nullopt;
    }
    char realRoot[PATH_MAX];
    if (documentRoot->empty() || !::realpath(documentRoot->c_str(), realRoot)) {
        HTTPLogWarn(logPrefix("HTTPConnection", this) + ": Document root is invalid file path");
        return std::nullopt;
    }

    const auto relative = relativePathForURI(path);
    if (!relative) return std::nullopt;

    // Textual confinement first: a parent-directory component must not lead out of the root
    // (nor into a sibling folder whose name begins with the root's).
    const std::string root = HTTPConfig::standardizedPath(*documentRoot);
    const std::string fullPath = HTTPConfig::standardizedPath(root + "/" + *relative);
    if (!isInside(fullPath, root)) {
        HTTPLogWarn(logPrefix("HTTPConnection", this) + ": Request for file outside document root");
        return std::nullopt;
    }

    std::string candidate = fullPath;
    struct stat attributes;
    if (!allowDirectory && ::stat(fullPath.c_str(), &attributes) == 0 && S_ISDIR(attributes.st_mode)) {
        std::optional<std::string> index;
        for (const auto& name : directoryIndexFileNames()) {
            const std::string indexPath = fullPath + (fullPath.back() == '/' ? "" : "/") + name;
            if (::stat(indexPath.c_str(), &attributes) == 0 && !S_ISDIR(attributes.st_mode)) {
                index = indexPath;
                break;
            }
        }
        if (!index) return std::nullopt;
        candidate = *index;
    }

    // Then after symbolic links: a link inside the root must not serve a file outside it.
    char realPath[PATH_MAX];
    if (!::realpath(candidate.c_str(), realPath)) {
        // Nothing there: nothing will be served from it.
        if (errno == ENOENT || errno == ENOTDIR) return candidate;
        return std::nullopt;
    }
    if (!isInside(realPath, realRoot)) {
        HTTPLogWarn(logPrefix("HTTPConnection", this) + ": Request for file outside document root");
        return std::nullopt;
    }
    return std::string(realPath);
}

// ----- Services -----

std::optional<std::string> HTTPConnection::requestURI() const {
    if (!request_) return std::nullopt;
    return request_->url();
}

Dictionary HTTPConnection::parseParams(std::string_view query) {
    Dictionary result;
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t ampersand = query.find('&', start);
        if (ampersand == std::string_view::npos) ampersand = query.size();
        const std::string_view item = query.substr(start, ampersand - start);
        start = ampersand + 1;
        const std::size_t equals = item.find('=');
        if (item.empty() || equals == std::string_view::npos || equals == 0) continue;
        const auto key = stringByRemovingPercentEncoding(item.substr(0, equals));
        if (!key) continue;
        const auto value = stringByRemovingPercentEncoding(item.substr(equals + 1));
        result.set(*key, value ? Value(*value) : Value::null());
    }
    return result;
}

std::optional<Dictionary> HTTPConnection::parseGetParams() const {
    if (!request_ || !request_->isHeaderComplete()) return std::nullopt;
    const std::string url = request_->url();
    const auto question = url.find('?');
    if (question == std::string::npos) return std::nullopt;
    auto query = std::string_view(url).substr(question + 1);
    if (const auto hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
    return parseParams(query);
}

// ----- Reading a request -----

void HTTPConnection::startReadingRequest() {
    NSAssert(!request_, "Request not properly released in finishBody");
    request_ = HTTPMessage::emptyRequest();
    reader_.beginRequest();
    const auto now = SteadyClock::now();
    idleSince_ = now;
    requestBytesReceived_ = reader_.heldBytes();
    headerDeadline_ = now + TimeScale::scaled(config_->limits().headerTimeout);
    lineDeadline_ = now + TimeScale::scaled(config_->limits().headerLineTimeout);
    linesSeen_ = 0;
    processReceivedBytes();
}

void HTTPConnection::socketDidReadData(AsyncSocket&, std::span<const std::uint8_t> data, long) {
    if (!request_ || !asyncSocket_) return;
    awaitingBytes_ = false;
    requestBytesReceived_ += data.size();
    reader_.append(data);
    processReceivedBytes();
}

void HTTPConnection::processReceivedBytes() {
    const auto onBody = [this](std::span<const std::uint8_t> data) {
        requestContentLengthReceived_ += data.size();
        processBodyData(data);
    };
    while (request_) {
        const auto status = reader_.process(*request_, onBody);
        if (reader_.linesTaken() != linesSeen_) {
            linesSeen_ = reader_.linesTaken();
            lineDeadline_ = SteadyClock::now() + TimeScale::scaled(config_->limits().headerLineTimeout);
        }
        switch (status) {
        case HTTPRequestReader::Status::NeedsBytes:
            readMoreBytes();
            return;
        case HTTPRequestReader::Status::HeaderComplete:
            headerDidComplete();
            if (reader_.isReadingBody()) continue;
            return;
        case HTTPRequestReader::Status::BodyComplete:
            finishBody();
            replyToHTTPRequest();
            return;
        case HTTPRequestReader::Status::Failed:
            switch (reader_.failure()) {
            case HTTPRequestReader::Failure::MalformedHeader:
                HTTPLogWarn(logPrefix("HTTPConnection", this) + ": Malformed request");
                handleInvalidRequest({});
                break;
            case HTTPRequestReader::Failure::BadChunkSize:
                HTTPLogWarn(logPrefix("HTTPConnection", this) + ": Method expects chunk size, but received something else");
                handleInvalidRequest({});
                break;
            case HTTPRequestReader::Failure::MissingChunkEnd:
                HTTPLogWarn(logPrefix("HTTPConnection", this) + ": Method expects chunk trailer, but is missing");
                handleInvalidRequest({});
                break;
            case HTTPRequestReader::Failure::BodyTooLarge:
                handleRequestBodyTooLarge();
                break;
            case HTTPRequestReader::Failure::LimitExceeded:
            case HTTPRequestReader::Failure::None:
                // Treated as an attack: no answer.
                if (asyncSocket_) asyncSocket_->disconnect();
                break;
            }
            return;
        }
    }
}

void HTTPConnection::readMoreBytes() {
    if (!asyncSocket_) return;
    if (inputEnded_) {
        // The client has said all it will: a request it left unfinished gets no answer.
        asyncSocket_->disconnect();
        return;
    }
    awaitingBytes_ = true;
    const HTTPLimits& limits = config_->limits();
    if (reader_.isReadingHeader()) {
        const double timeout = std::min(programSecondsUntil(lineDeadline_), programSecondsUntil(headerDeadline_));
        asyncSocket_->readDataWithTimeout(timeout, nullptr, 0, reader_.readLengthWanted(), kReadHeader);
    } else {
        const double timeout = std::min(limits.bodyReadTimeout, programSecondsUntil(bodyDeadline_));
        const long tag = requestContentLength_ == kChunkedBodyLength ? kReadChunkedBody : kReadBody;
        asyncSocket_->readDataWithTimeout(timeout, nullptr, 0, reader_.readLengthWanted(), tag);
    }
}

void HTTPConnection::headerDidComplete() {
    const std::string method = request_->method();
    const std::string uri = request_->url();

    // The host the request is for: exactly one, and always in HTTP/1.1. Repeated fields arrive
    // joined by a comma, which no host name holds.
    const auto host = request_->headerField("Host");
    if ((host && host->find(',') != std::string::npos) || (!host && request_->version() == kCFHTTPVersion1_1)) {
        HTTPLogWarn(logPrefix("HTTPConnection", this) + ": Request without a single Host header");
        handleInvalidRequest({});
        return;
    }

    if (expectsRequestBodyFromMethod(method, uri)) {
        const auto framing = RequestBodyFraming::forRequest(*request_, true);
        if (framing.kind == RequestBodyFraming::Kind::Invalid) {
            HTTPLogWarn(logPrefix("HTTPConnection", this) + ": " + std::string(framing.logText()));
            handleInvalidRequest({});
            return;
        }
        if (!supportsMethod(method, uri)) {
            handleUnknownMethod(method);
            return;
        }
        const std::uint64_t maximum = maximumRequestBodySize(method, uri);
        const bool chunked = framing.kind == RequestBodyFraming::Kind::Chunked;
        if (!chunked && framing.contentLength > maximum) {
            handleRequestBodyTooLarge();
            return;
        }
        requestContentLength_ = chunked ? kChunkedBodyLength : framing.contentLength;
        requestContentLengthReceived_ = 0;
        prepareForBodyWithSize(requestContentLength_);
        if (requestContentLength_ == 0) {
            reader_.expectBody(0);
            finishBody();
            replyToHTTPRequest();
            return;
        }
        bodyDeadline_ = SteadyClock::now() + TimeScale::scaled(config_->limits().bodyTimeout);
        sendContinueIfExpected();
        if (chunked) {
            reader_.expectChunkedBody(maximum);
        } else {
            reader_.expectBody(requestContentLength_);
        }
        return;
    }

    const auto framing = RequestBodyFraming::forRequest(*request_, false);
    if (framing.kind == RequestBodyFraming::Kind::Invalid) {
        HTTPLogWarn(logPrefix("HTTPConnection", this) + ": " + std::string(framing.logText()));
        handleInvalidRequest({});
        return;
    }
    requestContentLength_ = 0;
    requestContentLengthReceived_ = 0;
    reader_.expectBody(0);
    if (supportsMethod(method, uri)) {
        replyToHTTPRequest();
    } else {
        handleUnknownMethod(method);
    }
}

// A client that asks waits for this before it sends the body; one that sent some already needs
// no invitation. A request refused before its body (405, 413) gets its answer instead.
void HTTPConnection::sendContinueIfExpected() {
    const auto expect = request_->headerField("Expect");
    if (!expect || !equalsIgnoringCase(trimBlanks(*expect), "100-continue")) return;
    if (request_->version() != kCFHTTPVersion1_1 || reader_.heldBytes() > 0 || !asyncSocket_) return;
    static const auto interim = [] {
        const std::string_view text = "HTTP/1.1 100 Continue\r\n\r\n";
        return std::make_shared<const Bytes>(text.begin(), text.end());
    }();
    asyncSocket_->writeData(interim, kInterimWriteTimeout, kWriteInterim);
}

void HTTPConnection::replyToHTTPRequest() {
    if (!request_->hasSupportedVersion()) {
        handleVersionNotSupported(request_->version());
        return;
    }
    const std::string uri = request_->url();
    // Authentication comes first: an upgrade must not be a way around it.
    if (isPasswordProtected(uri) && !isAuthenticated()) {
        handleAuthenticationFailed();
        return;
    }
    if (WebSocket::isWebSocketRequest(*request_)) {
        const WebSocketPtr webSocket = webSocketForURI(uri);
        if (!webSocket) {
            handleResourceNotFound();
            return;
        }
        handOverToWebSocket(webSocket);
        return;
    }
    auto response = httpResponseForMethod(request_->method(), uri);
    if (!response) {
        handleResourceNotFound();
        return;
    }
    sender_.send(std::move(response));
}

void HTTPConnection::handOverToWebSocket(const WebSocketPtr& webSocket) {
    // The WebSocket is the socket's delegate now; what the reader holds past the request
    // (early frames, the draft challenge) is the WebSocket's.
    webSocket->takeBytesAlreadyRead(reader_.takeHeldBytes());
    // The WebSocket ends with the client's stream, as a socket does by default.
    if (asyncSocket_) asyncSocket_->setAutoDisconnectOnClosedReadStream(true);
    if (auto server = config_ ? config_->server() : nullptr) server->addWebSocket(webSocket);
    webSocket->start();
    asyncSocket_.reset();
    die();
}

// ----- Responses -----

void HTTPConnection::responseHasAvailableData(const HTTPResponsePtr& sender) {
    connectionQueue_->async([self = shared_from_this(), weakSender = std::weak_ptr<HTTPResponse>(sender)] {
        self->sender_.responseHasAvailableData(weakSender.lock());
    });
}

void HTTPConnection::responseDidAbort(const HTTPResponsePtr& sender) {
    connectionQueue_->async([self = shared_from_this(), weakSender = std::weak_ptr<HTTPResponse>(sender)] {
        self->sender_.responseDidAbort(weakSender.lock());
    });
}

bool HTTPConnection::shouldDie() {
    if (!request_) return true;
    const std::string version = request_->version();
    const auto connection = request_->headerField("Connection");
    if (version == kCFHTTPVersion1_1) return connection && equalsIgnoringCase(*connection, "close");
    if (version == kCFHTTPVersion1_0) return !(connection && equalsIgnoringCase(*connection, "Keep-Alive"));
    return false;
}

void HTTPConnection::finishResponse() {
    request_.reset();
    sender_.release();
}
