/*
 * Runs a request through a libcurl handle on the network thread and reports its progress to a
 * delegate. The libcurl callbacks queue events and set flags; deliverEvents() hands the events out
 * later, and there a redirect or a password challenge may replace the transfer through
 * sendAgain(). A delegate call may cancel the connection, so code that goes on afterwards tests
 * state_ and holds its own reference to the delegate. Success, failure and cancelling each end in
 * State::Done and let go of the delegate. sendAsynchronousRequest() builds on this, or on a URL
 * protocol, to gather a whole answer.
 */
#include "platform/net/NSURLConnection.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <curl/curl.h>

#include "platform/foundation/ASCIICase.h"
#include "platform/foundation/NSAssert.h"
#include "platform/net/NSURLCredentialStorage.h"
#include "platform/net/NSOutputStream.h"
#include "platform/net/NSURLError.h"
#include "platform/net/NSURLProtocol.h"
#include "platform/net/NetworkThread.h"

namespace {

// Counted over the life of the connection, whatever hosts it passes through, so a loop of
// redirects ends.
constexpr int maximumRedirects = 16;
// A header block past this is refused before libcurl's own limit, which fails as a lost
// connection would.
constexpr std::size_t maximumHeaderLength = std::size_t(256) << 10;
// Data arriving in one turn is handed over in pieces no larger, so that a growing piece never
// holds twice its size.
constexpr std::size_t largestDataEvent = std::size_t(1) << 20;
// Passwords a delegate may offer for one request before the 401 stands.
constexpr long maximumRefusedCredentials = 16;

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Requests that may go out again unasked: sending one twice does what sending it once does.
bool isIdempotent(const std::string& method) {
    // POST and PATCH are among the methods that fall through to false. The comparison is exact
    // because HTTP method names are case-sensitive.
    return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE" || method == "OPTIONS" ||
           method == "TRACE";
}

// Also drops the line end that libcurl leaves on a header line. The result is a view into the
// given text and lives no longer than that.
std::string_view trimmedHeaderValue(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// Seconds in the clock's unit. A time-out longer than the clock counts (about 292 years)
// becomes the longest it can: one that never comes, not a negative one that has passed.
std::chrono::steady_clock::duration clockDuration(double seconds) {
    using Duration = std::chrono::steady_clock::duration;
    // Worked out as a double first, because converting a double that is too large to an integer is
    // undefined.
    const double ticks = std::chrono::duration<double, Duration::period>(std::chrono::duration<double>(seconds)).count();
    // Written as a negated "less than" so that a NaN takes this branch as well. On a nanosecond
    // clock 60 seconds are 6e10 ticks and pass; 1e10 seconds would be 1e19, beyond 2^63 (about
    // 9.2e18), and become the maximum.
    if (!(ticks < 0x1p63)) return Duration::max();
    return Duration(Duration::rep(ticks));
}

// The parts of a header value between commas outside quoted strings.
std::vector<std::string_view> commaSeparated(std::string_view value) {
    // The value a="x,y", b=1 gives two parts, a="x,y" and b=1. The parts are views into the value.
    std::vector<std::string_view> parts;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Inside quotes a backslash takes the next character with it, so an escaped quote does not
        // end the string.
        if (quoted && value[i] == '\\') ++i;
        else if (value[i] == '"') quoted = !quoted;
        else if (value[i] == ',' && !quoted) {
            parts.push_back(trimmedHeaderValue(value.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The last part has no comma after it and is added here; an empty value therefore gives one
    // empty part, not none.
    parts.push_back(trimmedHeaderValue(value.substr(std::min(start, value.size()))));
    return parts;
}

// Text that does not start with a quote comes back unchanged. Otherwise the first and last
// characters are dropped and escapes resolved.
std::string unquoted(std::string_view text) {
    if (text.size() < 2 || text.front() != '"') return std::string(text);
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        // A backslash right before the closing quote has nothing to escape and is kept.
        if (text[i] == '\\' && i + 2 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// The realm of the Basic challenge among those of a WWW-Authenticate value ("" when it names
// none); std::nullopt when Basic is not offered. A challenge is a scheme, then parameters
// (name=value) separated by commas, as the challenges themselves are.
std::optional<std::string> basicRealm(std::string_view challenges) {
    // For Digest realm="a", Basic realm="b", charset="UTF-8" the first part opens a scheme that is
    // not Basic and is skipped, the second opens Basic and sets the realm to b, and the third is a
    // parameter that changes nothing.
    std::optional<std::string> realm;
    bool inBasic = false;
    for (std::string_view part : commaSeparated(challenges)) {
        const std::size_t tokenEnd = part.find_first_of(" \t=");
        const std::size_t next = tokenEnd == std::string_view::npos ? tokenEnd : part.find_first_not_of(" \t", tokenEnd);
        // What follows the first word tells the two apart: "=", perhaps after blanks, makes the
        // part a parameter; anything else, or nothing, starts a new scheme. A scheme that comes
        // after Basic ends the search, so its realm cannot replace the one found.
        if (next == std::string_view::npos || part[next] != '=') {
            // A new scheme, perhaps with its first parameter after a blank.
            if (inBasic) return realm;
            inBasic = lowercased(part.substr(0, tokenEnd)) == "basic";
            if (inBasic) realm = "";
            if (tokenEnd == std::string_view::npos) continue;
            part = trimmedHeaderValue(part.substr(tokenEnd));
        }
        if (!inBasic) continue;
        const std::size_t equals = part.find('=');
        if (equals == std::string_view::npos) continue;
        if (lowercased(trimmedHeaderValue(part.substr(0, equals))) == "realm")
            realm = unquoted(trimmedHeaderValue(part.substr(equals + 1)));
    }
    return realm;
}

// Several libcurl codes fold into one platform code; transferEnded() passes libcurl's own message
// along, so the detail is not lost. Aborts asked for by the callbacks below have no case here, and
// transferEnded() has to recognize them by their flags first.
long errorCodeFor(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return NSURLErrorTimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return NSURLErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT: return NSURLErrorCannotConnectToHost;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_FAIL_REWIND:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return NSURLErrorNetworkConnectionLost;
    case CURLE_PEER_FAILED_VERIFICATION: return NSURLErrorServerCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return NSURLErrorSecureConnectionFailed;
    // Only http and https go to libcurl: this is an answer that is not HTTP at all.
    case CURLE_UNSUPPORTED_PROTOCOL: return NSURLErrorBadServerResponse;
    case CURLE_URL_MALFORMAT: return NSURLErrorBadURL;
    case CURLE_WEIRD_SERVER_REPLY: return NSURLErrorCannotParseResponse;
    case CURLE_BAD_CONTENT_ENCODING: return NSURLErrorCannotDecodeContentData;
    case CURLE_FILESIZE_EXCEEDED: return NSURLErrorDataLengthExceedsMaximum;
    default: return NSURLErrorUnknown;
    }
}

}  // namespace

// The connection has to be owned by a shared pointer, because beginTransfer(), failLater() and
// deliverEvents() call shared_from_this().
NSURLConnectionPtr NSURLConnection::connectionWithRequest(NSURLRequest request,
                                                          std::shared_ptr<NSURLConnectionDelegate> delegate) {
    return NSURLConnectionPtr(new NSURLConnection(std::move(request), std::move(delegate)));
}

NSURLConnection::NSURLConnection(NSURLRequest request, std::shared_ptr<NSURLConnectionDelegate> delegate)
    : originalRequest_(request), currentRequest_(std::move(request)), delegate_(std::move(delegate)) {
    if (!delegate_) delegate_ = std::make_shared<NSURLConnectionDelegate>();
}

// Both pointers are null once endTransfer() has run; this frees them for a connection that goes
// away before that.
NSURLConnection::~NSURLConnection() {
    if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
}

// Works once: a second call, or a call after cancel(), finds another state and does nothing.
void NSURLConnection::start() {
    NSAssert(NetworkThread::shared().isCurrent(), "URL connections start on the network thread");
    if (state_ != State::Created) return;
    state_ = State::Loading;
    // Held until the load finishes, fails or is cancelled; each of those paths releases it.
    inFlight_ = PendingWork::begin(PendingWork::Kind::URLLoad);
    // This copy keeps the delegate alive during the call even if it cancels the connection, which
    // resets delegate_. The same pattern returns wherever the delegate is called.
    auto delegate = delegate_;
    usesCredentialStorage_ = delegate->connectionShouldUseCredentialStorage(*this);
    if (state_ != State::Loading) return;
    beginTransfer();
}

// Ends the load without telling the delegate. The state changes first, so a turn already posted by
// failLater() finds nothing left to do.
void NSURLConnection::cancel() {
    NSAssert(NetworkThread::shared().isCurrent(), "URL connections are cancelled on the network thread");
    if (state_ == State::Done) return;
    state_ = State::Done;
    endTransfer();
    events_.clear();
    delegate_.reset();
    inFlight_.release();
}

// Describes the request now under way, not the original one: after a redirect that turned a POST
// into a GET it is -1, which also stands for a stream of unknown length.
std::int64_t NSURLConnection::expectedBodyLength() const {
    if (currentRequest_.HTTPBody()) return std::int64_t(currentRequest_.HTTPBody()->size());
    if (bodyStream_) return bodyStream_->length().value_or(-1);
    return -1;
}

// Sets up a new libcurl handle for currentRequest_ and passes it to the network thread. start()
// calls it for the first request and sendAgain() for later ones; endTransfer() must have run in
// between, or the old handle would be lost when easy_ is overwritten.
void NSURLConnection::beginTransfer() {
    const NSURLRequest& request = currentRequest_;
    const NSURL& url = request.URL();
    const std::string scheme = url.scheme();
    if ((scheme != "http" && scheme != "https") || url.host().empty()) {
        failLater(NSURLErrorWithCode(NSURLErrorUnsupportedURL, url.absoluteString()));
        return;
    }

    // The server-trust question is settled now: libcurl checks the certificate during the
    // handshake and cannot stop there to ask.
    bool trustAnyCertificate = false;
    if (scheme == "https") {
        NSURLProtectionSpace space{url.host(), url.port().value_or(443), "https", NSURLAuthenticationMethodServerTrust, ""};
        auto delegate = delegate_;
        if (delegate->connectionCanAuthenticateAgainstProtectionSpace(*this, space)) {
            NSURLAuthenticationChallenge challenge(space, 0);
            delegate->connectionDidReceiveAuthenticationChallenge(*this, challenge);
            if (state_ != State::Loading) return;
            switch (challenge.disposition()) {
            case NSURLAuthenticationChallenge::Disposition::UseCredential:
                // Only a server-trust credential turns the checks off. A credential of another
                // kind, or none, leaves the usual validation in place.
                trustAnyCertificate = challenge.credential() && challenge.credential()->kind == NSURLCredential::Kind::ServerTrust;
                break;
            case NSURLAuthenticationChallenge::Disposition::Cancel:
                failLater(NSURLErrorWithCode(NSURLErrorCancelled, url.absoluteString()));
                return;
            // No answer, default handling and going on without a credential all keep the
            // certificate checks.
            default:
                break;
            }
        }
        // The delegate may have cancelled in its first answer, even when it declined the
        // challenge.
        if (state_ != State::Loading) return;
    }
    {
        auto delegate = delegate_;
        // Asked again for each transfer, so a redirect's target gets a limit of its own. Without a
        // limit onData() bounds what is waiting in memory instead.
        bodyLimit_ = delegate->connectionMaximumBodyLength(*this);
        if (state_ != State::Loading) return;
    }

    CURL* easy = curl_easy_init();
    easy_ = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.absoluteString().c_str());
    // Keeps libcurl from using signals for its time-outs, which does not work in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // followRedirect() does this instead, so that the delegate can change or refuse the next
    // request.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // With this option libcurl decodes compressed bodies itself, so onData() receives and counts
    // decoded bytes.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &NSURLConnection::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &NSURLConnection::onData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // libcurl leaves progress calls off by default; without them onProgress() would not run and no
    // Sent events would be queued.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &NSURLConnection::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // Runs once a connection has been chosen and before the request goes out on it, the last
    // moment at which onRequestStart() can still refuse.
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &NSURLConnection::onRequestStart);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
    NetworkThread::shared().sockets().attach(easy);
    // Set by transferEnded() when a stale connection was refused. It serves one transfer and is
    // cleared, so later requests may reuse connections again.
    if (needsFreshConnection_) curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    needsFreshConnection_ = false;
    if (trustAnyCertificate) {
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    if (credential_) {
        // With Basic as the single method libcurl sends the password along at once, without
        // waiting for another 401.
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(easy, CURLOPT_USERNAME, credential_->user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, credential_->password.c_str());
    }

    const std::string& method = request.HTTPMethod();
    // What the previous transfer left is dropped first, since the new request may carry another
    // kind of body or none.
    body_.clear();
    bodyStream_ = nullptr;
    bodyStreamFailed_ = false;
    if (request.HTTPBodyStream()) {
        bodyStream_ = request.HTTPBodyStream();
        bodyStream_->open();
        // The POST option turns on the sending of a body; for another method, such as PUT, the
        // custom request below then replaces only the word in the request line.
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &NSURLConnection::onRead);
        curl_easy_setopt(easy, CURLOPT_READDATA, this);
        // Unknown length: sent chunked.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bodyStream_->length().value_or(-1)));
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (request.HTTPBody() || (method != "GET" && method != "HEAD")) {
        // Copied into a member because libcurl does not copy what CURLOPT_POSTFIELDS points to;
        // the bytes have to stay in place until the transfer ends.
        if (request.HTTPBody()) body_ = *request.HTTPBody();
        // A PUT or DELETE without a body comes this way too and announces a length of 0.
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body_.size()));
        // An empty vector may give a null pointer, which libcurl would take as a request to read
        // the body through the read callback.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body_.empty() ? "" : reinterpret_cast<const char*>(body_.data()));
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "HEAD") {
        // Tells libcurl not to wait for a body, which the answer to a HEAD does not bring even
        // when its headers give a length.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }

    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.allHTTPHeaderFields()) {
        // libcurl frames the body itself.
        if (strcasecmp(name.c_str(), "Content-Length") == 0 || strcasecmp(name.c_str(), "Transfer-Encoding") == 0) continue;
        // "Name;" is libcurl's form for a header without a value; "Name:" would make it leave the
        // header out.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        headers = curl_slist_append(headers, line.c_str());
    }
    // No waiting for a "100 Continue" before sending a larger body.
    headers = curl_slist_append(headers, "Expect:");
    // libcurl keeps only the pointer to the list, so it is held here and freed in endTransfer()
    // after the handle.
    headerList_ = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    // An interval of zero or less means the default one, not a time-out that has already passed.
    const double seconds = request.timeoutInterval() > 0 ? request.timeoutInterval() : NSURLRequest::kDefaultTimeoutInterval;
    timeout_ = clockDuration(seconds);
    noteActivity();
    // The object is used again for each request sent, so everything the callbacks gather starts
    // afresh. A responseQueued_ left over from a redirect, for example, would make onHeader() take
    // the new headers for trailers and drop them.
    uploaded_ = 0;
    downloaded_ = 0;
    status_ = 0;
    headers_ = HTTPHeaderFields();
    lastHeaderName_.clear();
    responseQueued_ = false;
    requestsStarted_ = 0;
    repeatRefused_ = false;
    staleConnectionRefused_ = false;
    bodyBytes_ = 0;
    headerBytes_ = 0;
    tooLarge_ = false;
    endedWith_.reset();
    // Comes last, when the fields the callbacks read have been set.
    NetworkThread::shared().add(shared_from_this(), easy);
}

// Frees what belongs to one transfer and leaves state_, events_ and the delegate to the caller,
// because sendAgain() uses it in the middle of a load. A second call finds null pointers and does
// nothing to the handle or the list.
void NSURLConnection::endTransfer() {
    if (easy_) {
        // The network thread has to let go of the handle before it is destroyed.
        NetworkThread::shared().remove(easy_);
        curl_easy_cleanup(static_cast<CURL*>(easy_));
        easy_ = nullptr;
    }
    if (headerList_) {
        // Freed after the handle, which points to it.
        curl_slist_free_all(static_cast<curl_slist*>(headerList_));
        headerList_ = nullptr;
    }
    if (bodyStream_) bodyStream_->close();
    bodyStream_ = nullptr;
    endedWith_.reset();
}

void NSURLConnection::failLater(NSError error) {
    // The delegate is not told from inside start(): it hears of the failure on a later turn.
    auto self = shared_from_this();
    // The connection may be cancelled before this turn comes, so the state is tested then. The
    // captured reference keeps the object alive until that time.
    NetworkThread::shared().perform([self, error = std::move(error)] {
        if (self->state_ == State::Loading) self->fail(error);
    });
}

// The transfer is over and the state is Done before the delegate hears of it, so a cancel() from
// inside the call returns at once. Moving the delegate out lets go of it, which breaks a cycle
// when the delegate holds the connection. Events still queued are dropped, and the pending-work
// token goes last, after the delegate has been told.
void NSURLConnection::fail(const NSError& error) {
    endTransfer();
    state_ = State::Done;
    events_.clear();
    auto delegate = std::move(delegate_);
    delegate->connectionDidFailWithError(*this, error);
    inFlight_.release();
}

void NSURLConnection::timedOut() { fail(NSURLErrorWithCode(NSURLErrorTimedOut, currentRequest_.URL().absoluteString())); }

void NSURLConnection::deliverEvents() {
    auto self = shared_from_this();  // the delegate may drop its last reference
    while (state_ == State::Loading && !events_.empty()) {
        // Taken off the queue before the delegate is called, because the call may empty the queue
        // through cancel().
        Event event = std::move(events_.front());
        events_.pop_front();
        auto delegate = delegate_;
        switch (event.kind) {
        case Event::Kind::Response:
            // When another request has replaced this one, the loop must not go on: the queue has
            // been cleared and the next events belong to the new transfer. A redirect that is not
            // followed goes to the delegate like any other response.
            if (isRedirect(event.response->statusCode()) && followRedirect(event.response)) return;
            if (event.response->statusCode() == 401 && answerPasswordChallenge(event.response)) return;
            if (state_ != State::Loading) return;
            // Any other status shows that the password sent was taken. A 401 that stands does not,
            // so nothing is stored for it.
            if (event.response->statusCode() != 401) keepAcceptedCredential();
            delegate->connectionDidReceiveResponse(*this, event.response);
            break;
        case Event::Kind::Data:
            // The bytes belong to the local event and go when it does; a delegate that needs them
            // longer has to copy them.
            delegate->connectionDidReceiveData(*this, event.data.data(), event.data.size());
            break;
        case Event::Kind::Sent:
            delegate->connectionDidSendBodyData(*this, event.bytesWritten, event.totalBytesWritten, expectedBodyLength());
            break;
        }
    }
}

// Answers whether the connection went on with another request (or failed on the way).
bool NSURLConnection::followRedirect(const std::shared_ptr<NSHTTPURLResponse>& response) {
    // Without a Location, or with one that does not resolve, the redirect itself becomes the
    // response.
    const auto location = response->valueForHTTPHeaderField("Location");
    if (!location) return false;
    const auto target = NSURL::URLWithString(std::string(trimmedHeaderValue(*location)), currentRequest_.URL());
    if (!target) return false;
    if (redirects_ >= maximumRedirects) {
        fail(NSURLErrorWithCode(NSURLErrorHTTPTooManyRedirects, currentRequest_.URL().absoluteString()));
        return true;
    }

    // Starts as a copy, so header fields and time-out carry over unless they are changed below.
    NSURLRequest proposed = currentRequest_;
    proposed.setURL(*target);
    const int status = response->statusCode();
    const std::string& method = currentRequest_.HTTPMethod();
    // 303 turns every method but HEAD into GET; 301 and 302 do so only for POST. A PUT answered
    // with 302, and anything answered with 307 or 308, keeps its method and body.
    if ((status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST")) {
        proposed.setHTTPMethod("GET");
        proposed.setHTTPBody(std::nullopt);
        proposed.setHTTPBodyStream(nullptr);
        // These fields describe the body that was just removed.
        proposed.setValue(std::nullopt, "Content-Type");
        proposed.setValue(std::nullopt, "Content-Length");
    }

    auto delegate = delegate_;
    std::optional<NSURLRequest> next = delegate->connectionWillSendRequest(*this, proposed, response);
    if (state_ != State::Loading) return true;
    // A delegate that gives no request declines the redirect, and its response is handed over as
    // the answer.
    if (!next) return false;
    ++redirects_;
    // A password is for the place that asked for it: the next one asks again if it wants one.
    credential_.reset();
    credentialSpace_.reset();
    refusedCredentials_ = 0;
    return sendAgain(std::move(*next));
}

// Answers whether the connection went on with another request (or failed on the way).
bool NSURLConnection::answerPasswordChallenge(const std::shared_ptr<NSHTTPURLResponse>& response) {
    const auto realm = basicRealm(response->valueForHTTPHeaderField("WWW-Authenticate").value_or(""));
    // Without a Basic challenge there is nothing to ask. The limit ends the exchange with a
    // delegate that keeps offering refused passwords, and the 401 becomes the response.
    if (!realm || refusedCredentials_ >= maximumRefusedCredentials) return false;
    const NSURL& url = currentRequest_.URL();
    const std::string scheme = url.scheme();
    const NSURLProtectionSpace space{url.host(), url.port().value_or(scheme == "https" ? 443 : 80), scheme,
                                     NSURLAuthenticationMethodHTTPBasic, *realm};
    // A password sent with this request was refused.
    const long previousFailures = credential_ ? ++refusedCredentials_ : refusedCredentials_;

    std::optional<NSURLCredential> credential;
    // Stays true when the delegate declines the challenge, leaves it unanswered or asks for the
    // default.
    bool defaultHandling = true;
    auto delegate = delegate_;
    if (delegate->connectionCanAuthenticateAgainstProtectionSpace(*this, space)) {
        NSURLAuthenticationChallenge challenge(space, previousFailures);
        delegate->connectionDidReceiveAuthenticationChallenge(*this, challenge);
        if (state_ != State::Loading) return true;
        switch (challenge.disposition()) {
        case NSURLAuthenticationChallenge::Disposition::UseCredential:
            credential = challenge.credential();
            defaultHandling = false;
            break;
        case NSURLAuthenticationChallenge::Disposition::ContinueWithoutCredential: return false;
        case NSURLAuthenticationChallenge::Disposition::Cancel:
            fail(NSURLErrorWithCode(NSURLErrorCancelled, url.absoluteString()));
            return true;
        default: break;
        }
    }
    // The store is tried only before any refusal; otherwise the same stored password would be sent
    // again after each 401.
    if (defaultHandling && previousFailures == 0 && usesCredentialStorage_)
        credential = NSURLCredentialStorage::sharedCredentialStorage().defaultCredentialForProtectionSpace(space);
    // A server-trust credential cannot answer a password challenge and counts as none.
    if (!credential || credential->kind != NSURLCredential::Kind::Password) return false;
    credential_ = std::move(credential);
    // Remembered so that keepAcceptedCredential() can store the password under the space that
    // asked for it, once the server has taken it.
    credentialSpace_ = space;
    return sendAgain(currentRequest_);
}

// The credential that answered the last 401 was taken: the store keeps it if it may.
void NSURLConnection::keepAcceptedCredential() {
    if (!credential_ || !credentialSpace_ || !usesCredentialStorage_) return;
    NSURLCredentialStorage::sharedCredentialStorage().setCredential(*credential_, *credentialSpace_);
    // Clearing the space keeps the same answer from being stored twice. credential_ itself stays,
    // so that a repeat of the request still carries the password.
    credentialSpace_.reset();
}

// Ends the transfer under way and sends the request instead; answers true, as the callers do
// when the connection went on (or failed on the way).
bool NSURLConnection::sendAgain(NSURLRequest next) {
    // A body held in memory needs no such step, as beginTransfer() copies it from the request
    // again.
    if (next.HTTPBodyStream()) {
        // The first stream has been read: the body needs a fresh one.
        auto delegate = delegate_;
        NSInputStreamPtr fresh = delegate->connectionNeedNewBodyStream(*this, next);
        if (state_ != State::Loading) return true;
        if (!fresh) {
            fail(NSURLErrorWithCode(NSURLErrorRequestBodyStreamExhausted, next.URL().absoluteString()));
            return true;
        }
        next.setHTTPBodyStream(fresh);
    }
    // The old transfer has to end before beginTransfer() overwrites its pointers. The queued
    // events belong to the answer being replaced, such as the page that came with a redirect, and
    // must not reach the delegate.
    endTransfer();
    events_.clear();
    currentRequest_ = std::move(next);
    beginTransfer();
    return true;
}

// Turns libcurl's result into the delegate's last call, or into another try. The cases marked by
// flags come before the general mapping, because libcurl reports different refusals by the
// callbacks with the same code.
void NSURLConnection::transferEnded(int result) {
    const auto code = CURLcode(result);
    const std::string url = currentRequest_.URL().absoluteString();
    if (code == CURLE_OK) {
        // The delegate is told of a finish only after a response; a transfer that ended well
        // without one is reported as a failure.
        if (!responseQueued_) {
            fail(NSURLErrorWithCode(NSURLErrorBadServerResponse, url));
            return;
        }
        // The same order as in fail(): transfer, state, delegate, then the token.
        endTransfer();
        state_ = State::Done;
        auto delegate = std::move(delegate_);
        delegate->connectionDidFinishLoading(*this);
        inFlight_.release();
        return;
    }
    // Nothing of the request went out on the stale connection: it goes again on a fresh one.
    if (code == CURLE_ABORTED_BY_CALLBACK && staleConnectionRefused_) {
        // beginTransfer() reads this and tells libcurl not to reuse a connection, so the next try
        // does not meet the same stale one.
        needsFreshConnection_ = true;
        sendAgain(currentRequest_);
        return;
    }
    // Refused here, or a header line longer than libcurl takes, which it fails as memory running out.
    if (tooLarge_ || (code == CURLE_OUT_OF_MEMORY && !responseQueued_)) {
        fail(NSURLErrorWithCode(NSURLErrorDataLengthExceedsMaximum, url));
        return;
    }
    // onRequestStart() stopped the second sending of a request that may not be repeated; the
    // delegate sees the loss of the connection that led to it.
    if (code == CURLE_ABORTED_BY_CALLBACK && repeatRefused_) {
        fail(NSURLErrorWithCode(NSURLErrorNetworkConnectionLost, url));
        return;
    }
    if ((code == CURLE_ABORTED_BY_CALLBACK || code == CURLE_READ_ERROR) && bodyStreamFailed_) {
        const auto& streamError = bodyStream_ ? bodyStream_->streamError() : std::nullopt;
        // The stream's own message goes along when it has one. It is fetched before fail() runs,
        // which lets go of the stream.
        fail(NSURLErrorWithCode(NSURLErrorRequestBodyStreamExhausted, url,
                                streamError ? streamError->localizedDescription() : std::string()));
        return;
    }
    fail(NSURLErrorWithCode(errorCodeFor(code), url, curl_easy_strerror(code)));
}

// libcurl calls this once for each complete header line, the status line and the closing blank
// line included. Returning anything but the length makes it end the transfer.
std::size_t NSURLConnection::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto& connection = *static_cast<NSURLConnection*>(self);
    const std::size_t length = size * count;
    connection.noteActivity();
    // Runs over the whole transfer: interim blocks and trailers count towards the same limit.
    connection.headerBytes_ += length;
    if (connection.headerBytes_ > maximumHeaderLength) return connection.refuseAsTooLarge();
    const std::string_view line = trimmedHeaderValue(std::string_view(data, length));
    if (connection.responseQueued_) return length;  // trailers
    // A status line opens a new block and discards what an earlier one left. In "HTTP/1.1 404 Not
    // Found" the first blank is at index 8, so the three characters from index 9 give 404.
    if (line.substr(0, 5) == "HTTP/") {
        const std::size_t space = line.find(' ');
        connection.status_ = space == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(space + 1, 3)).c_str());
        connection.headers_ = HTTPHeaderFields();
        connection.lastHeaderName_.clear();
        return length;
    }
    if (line.empty()) {
        // End of a header block; an interim 1xx block is not the response.
        if (connection.status_ >= 100 && connection.status_ < 200) {
            // The fields of the interim block are thrown away, and the lines of the real response
            // follow.
            connection.status_ = 0;
            connection.headers_ = HTTPHeaderFields();
            return length;
        }
        Event event{Event::Kind::Response, nullptr, {}, 0, 0};
        event.response = std::make_shared<NSHTTPURLResponse>(connection.currentRequest_.URL(), connection.status_,
                                                             std::move(connection.headers_));
        connection.events_.push_back(std::move(event));
        // From here on, header lines can only be trailers, which are accepted and ignored.
        connection.responseQueued_ = true;
        return length;
    }
    // Looks at the raw data because the blank that marks a folded line has been trimmed from line.
    // An empty line has returned above, so there is a first character.
    const char first = data[0];
    if ((first == ' ' || first == '\t') && !connection.lastHeaderName_.empty()) {
        // A folded line continues the previous field.
        const auto value = connection.headers_.valueForHTTPHeaderField(connection.lastHeaderName_).value_or("");
        connection.headers_.setValue(value + " " + std::string(line), connection.lastHeaderName_);
        return length;
    }
    const std::size_t colon = line.find(':');
    // A line without a colon is skipped and does not fail the transfer.
    if (colon == std::string_view::npos) return length;
    const std::string name(trimmedHeaderValue(line.substr(0, colon)));
    const std::string value(trimmedHeaderValue(line.substr(colon + 1)));
    const auto existing = connection.headers_.valueForHTTPHeaderField(name);
    // Repeated fields are joined with commas. Two WWW-Authenticate lines become one value this
    // way, which basicRealm() takes apart again.
    connection.headers_.setValue(existing ? *existing + ", " + value : value, name);
    connection.lastHeaderName_ = name;
    return length;
}

std::size_t NSURLConnection::onData(char* data, std::size_t size, std::size_t count, void* self) {
    auto& connection = *static_cast<NSURLConnection*>(self);
    const std::size_t length = size * count;
    connection.noteActivity();
    auto& events = connection.events_;
    // Counted as decoded: a small compressed reply may stand for gigabytes.
    connection.bodyBytes_ += length;
    if (connection.bodyLimit_ && connection.bodyBytes_ > *connection.bodyLimit_) return connection.refuseAsTooLarge();
    // Without a limit from the delegate the total may be of any length; what is bounded is the
    // data still waiting in the queue together with this chunk.
    if (!connection.bodyLimit_) {
        std::size_t held = length;
        for (const Event& event : events) held += event.data.size();
        if (held > NSOutputStream::kDefaultMaximumMemoryLength) return connection.refuseAsTooLarge();
    }
    // Chunks that arrive in one turn go to the delegate together, a mebibyte at most at a time.
    if (events.empty() || events.back().kind != Event::Kind::Data || events.back().data.size() >= largestDataEvent)
        events.push_back(Event{Event::Kind::Data, nullptr, {}, 0, 0});
    // Either the piece just added or one still being filled. A Sent event between two chunks
    // starts a new piece, which keeps the events in the order they happened.
    auto& bytes = events.back().data;
    bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(data), reinterpret_cast<const std::uint8_t*>(data) + length);
    return length;
}

// Shared by onHeader() and onData(). The 0 they pass on is not the length libcurl expects, so it
// ends the transfer, and tooLarge_ tells transferEnded() why.
std::size_t NSURLConnection::refuseAsTooLarge() {
    tooLarge_ = true;
    // What was held of the body goes at once; the delegate hears the response, then the failure.
    std::erase_if(events_, [](const Event& event) { return event.kind == Event::Kind::Data; });
    return 0;
}

// Fills libcurl's buffer from the body stream. Fewer bytes than asked for are fine, and 0 means
// the end of the body.
std::size_t NSURLConnection::onRead(char* buffer, std::size_t size, std::size_t count, void* self) {
    auto& connection = *static_cast<NSURLConnection*>(self);
    if (!connection.bodyStream_) return 0;
    const std::ptrdiff_t read = connection.bodyStream_->read(reinterpret_cast<std::uint8_t*>(buffer), size * count);
    if (read < 0) {
        // The abort code alone does not say what went wrong; the flag lets transferEnded() report
        // the stream as the cause.
        connection.bodyStreamFailed_ = true;
        return CURL_READFUNC_ABORT;
    }
    return std::size_t(read);
}

int NSURLConnection::onRequestStart(void* self, char*, char* localAddress, int, int localPort) {
    auto& connection = *static_cast<NSURLConnection*>(self);
    // The connection is recognized by its local address and port. A refusal here is not an error
    // for the delegate: transferEnded() sends the request again on a new connection.
    if (!NetworkThread::shared().sockets().mayCarryRequest(localAddress ? localAddress : "", localPort)) {
        connection.staleConnectionRefused_ = true;
        return CURL_PREREQFUNC_ABORT;
    }
    // libcurl sends a request again on a fresh connection when a reused one closed before any
    // answer came. The server may have acted on the first one already: only a request that may
    // be repeated goes out twice; any other fails as a lost connection, as on a fresh one.
    if (++connection.requestsStarted_ > 1 && !isIdempotent(connection.currentRequest_.HTTPMethod())) {
        // The count starts at 0 for each transfer, so the first sending makes it 1 and passes. A
        // second sending makes it 2: a GET goes out again, a POST stops here.
        connection.repeatRefused_ = true;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

// Notes activity and turns upload counts into Sent events. libcurl calls it often, also when
// nothing has moved, so only changed counts matter.
int NSURLConnection::onProgress(void* self, std::int64_t, std::int64_t downloadNow, std::int64_t, std::int64_t uploadNow) {
    auto& connection = *static_cast<NSURLConnection*>(self);
    if (downloadNow != connection.downloaded_) {
        connection.downloaded_ = downloadNow;
        connection.noteActivity();
    }
    // Only growth beyond the highest count so far makes an event, so a step is never zero or
    // negative.
    if (uploadNow > connection.uploaded_) {
        const std::int64_t step = uploadNow - connection.uploaded_;
        connection.uploaded_ = uploadNow;
        connection.noteActivity();
        auto& events = connection.events_;
        if (!events.empty() && events.back().kind == Event::Kind::Sent) {
            // Steps not yet delivered are merged: counts of 100 and then 250 give one event with
            // 250 bytes written and a total of 250.
            events.back().bytesWritten += step;
            events.back().totalBytesWritten = uploadNow;
        } else {
            events.push_back(Event{Event::Kind::Sent, nullptr, {}, step, uploadNow});
        }
    }
    // Any other value would make libcurl abort the transfer, or fall back on its own progress
    // display.
    return 0;
}

// Whole requests -----------------------------------------------------------------------------

namespace {

// 64 MiB, for an answer that has to be held in memory as a whole.
constexpr std::size_t maximumWholeBody = std::size_t(64) << 20;

// Gathers one request's answer, from a URL protocol or a connection, and hands it to the
// completion handler on its queue once. Made and used on one thread at a time (the protocol's
// or the network thread).
class WholeRequestLoader final : public NSURLConnectionDelegate,
                                 public NSURLProtocolClient,
                                 public std::enable_shared_from_this<WholeRequestLoader> {
public:
    // The url serves only the error made when the answer is too large.
    WholeRequestLoader(DispatchQueuePtr queue, NSURLConnection::CompletionHandler handler, std::string url)
        : queue_(std::move(queue)), handler_(std::move(handler)), url_(std::move(url)) {}

    NSURLProtocolPtr protocol;
    NSURLConnectionPtr connection;
    // A protocol may answer from a thread of its own: the load counts until the answer is posted.
    PendingWork::Token inFlight;

    // The same figure as in append(), so the connection already refuses a body that is too long
    // while it arrives.
    std::optional<std::uint64_t> connectionMaximumBodyLength(NSURLConnection&) override { return maximumWholeBody; }
    void connectionDidReceiveResponse(NSURLConnection&, const NSURLResponsePtr& response) override { response_ = response; }
    void connectionDidReceiveData(NSURLConnection& c, const std::uint8_t* bytes, std::size_t length) override {
        if (append(bytes, length)) return;
        // Cancelling makes the connection drop its delegate, which is this loader; deliverEvents()
        // still holds a reference, so the next line runs on a living object.
        c.cancel();
        complete(NSURLErrorWithCode(NSURLErrorDataLengthExceedsMaximum, url_));
    }
    void connectionDidFinishLoading(NSURLConnection&) override { complete(std::nullopt); }
    void connectionDidFailWithError(NSURLConnection&, const NSError& error) override { complete(error); }

    void URLProtocolDidReceiveResponse(NSURLProtocol&, const NSURLResponsePtr& response, NSURLCacheStoragePolicy) override {
        response_ = response;
    }
    void URLProtocolDidLoadData(NSURLProtocol& p, const Bytes& data) override {
        if (append(data.data(), data.size())) return;
        // The protocol is stopped before the answer is given. If it reports anything afterwards,
        // done_ makes that report count for nothing.
        p.stopLoading();
        complete(NSURLErrorWithCode(NSURLErrorDataLengthExceedsMaximum, url_));
    }
    void URLProtocolDidFinishLoading(NSURLProtocol&) override { complete(std::nullopt); }
    void URLProtocolDidFailWithError(NSURLProtocol&, const NSError& error) override { complete(error); }

    // The first outcome wins and later ones are ignored. On a failure the handler also gets the
    // response and the data gathered so far.
    void complete(std::optional<NSError> error) {
        if (done_) return;
        done_ = true;
        auto handler = std::move(handler_);
        {
            PendingWork::Scope counting(inFlight.isHeld() || PendingWork::isCounting());
            // The answer is copied or moved into the block, which does not refer to the loader;
            // the loader may be gone by the time the handler runs.
            queue_->async([handler, response = response_, data = std::move(data_), error = std::move(error)] {
                if (handler) handler(response, data, error);
            });
        }
        // Released after the block has been posted, so the load is not let go before its answer is
        // on the queue.
        inFlight.release();
        // Both hold this loader: letting go of them ends the cycle. The connection may be
        // the caller up the stack, so it goes on a later turn of its thread.
        protocol.reset();
        if (connection) NetworkThread::shared().perform([finished = std::move(connection)] {});
    }

private:
    bool append(const std::uint8_t* bytes, std::size_t length) {
        // Data that comes after the end is dropped but reported as taken, so the caller does not
        // start a second failure.
        if (done_) return true;
        // Tested before anything is copied: a body of exactly 64 MiB passes, and one byte more is
        // refused whole with its chunk.
        if (data_.size() + length > maximumWholeBody) return false;
        data_.insert(data_.end(), bytes, bytes + length);
        return true;
    }

    DispatchQueuePtr queue_;
    NSURLConnection::CompletionHandler handler_;
    std::string url_;
    NSURLResponsePtr response_;
    Bytes data_;
    bool done_ = false;
};

}  // namespace

// A URL protocol that claims the request answers it; otherwise a connection does. Either way the
// handler is called through the loader on the given queue, or on the main one when none is given.
void NSURLConnection::sendAsynchronousRequest(NSURLRequest request, DispatchQueuePtr queue, CompletionHandler handler) {
    if (!queue) queue = DispatchQueue::main();
    auto loader = std::make_shared<WholeRequestLoader>(queue, std::move(handler), request.URL().absoluteString());
    if (auto protocolClass = NSURLProtocol::classForRequest(request)) {
        // A protocol class may put the request into a form of its own; one without such a function
        // gets it unchanged.
        NSURLRequest canonical = protocolClass->canonicalRequestForRequest ? protocolClass->canonicalRequestForRequest(request)
                                                                           : request;
        // Taken before the block is posted, so the load already counts while it waits for a
        // thread.
        loader->inFlight = PendingWork::begin(PendingWork::Kind::URLLoad);
        DispatchQueue::global()->async([loader, protocolClass = *protocolClass, canonical = std::move(canonical)] {
            NSURLProtocolPtr protocol = protocolClass.create ? protocolClass.create(canonical, loader) : nullptr;
            if (!protocol) {
                // A missing create function and a null result both end here, so the handler still
                // hears of the failure.
                loader->complete(NSURLErrorWithCode(NSURLErrorUnsupportedURL, canonical.URL().absoluteString()));
                return;
            }
            // Stored before loading starts, because the protocol may finish inside startLoading(),
            // and complete() has to find it to break the cycle. The local pointer keeps the
            // protocol alive until that call returns.
            loader->protocol = protocol;
            protocol->startLoading();
        });
        return;
    }
    // start() asserts that it runs on the network thread, so the connection is made and started
    // there, whatever thread the caller is on.
    NetworkThread::shared().perform([loader, request = std::move(request)] {
        auto connection = NSURLConnection::connectionWithRequest(request, loader);
        // Stored before start() so that the loader owns the connection from the beginning and
        // complete() can let go of it.
        loader->connection = connection;
        connection->start();
    });
}
