#pragma once

// One accepted TCP connection of an HTTPServer: it reads requests (header, then a plain or
// chunked body), decides which response answers each, and writes it; then it reads the next
// request on the same connection while keep-alive applies. Requests are read and answered one
// at a time, in order.
//
// It is also how the server is customised: a subclass overrides the hooks below. Every hook,
// like all of the connection's work, runs on the connection queue (shared by all connections
// of a server). Problems are reported only through the logging facade, context 80, and to the
// client as status answers.
//
// Sockets and responses reach it through the callbacks at the end; start, stop and the two
// response calls may be made from any thread.
//
// The work is done by its parts, each holding its own state: HTTPConnectionSocket (the
// socket's life), HTTPRequestReceiver (reading and dispatching requests, with HTTPRequestBody
// for bodies and HTTPCredentialCheck for credentials) and HTTPResponseSender (answers,
// keep-alive). The connection is their face and the socket's delegate.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Value.h"
#include "webserver/http/HTTPConfig.h"
#include "webserver/http/HTTPConnectionSocket.h"
#include "webserver/http/HTTPMessage.h"
#include "webserver/http/HTTPRequestReceiver.h"
#include "webserver/http/HTTPResponse.h"
#include "webserver/http/HTTPResponseSender.h"
#include "webserver/socket/AsyncSocket.h"

class HTTPConnection;
using HTTPConnectionPtr = std::shared_ptr<HTTPConnection>;
class WebSocket;
using WebSocketPtr = std::shared_ptr<WebSocket>;

// Posted, with the connection as object, when a connection is gone.
inline constexpr const char* HTTPConnectionDidDieNotification = "HTTPConnectionDidDie";

class HTTPConnection : public AsyncSocketDelegate, public std::enable_shared_from_this<HTTPConnection> {
public:
    // Takes the accepted socket and becomes its delegate on the connection queue (the
    // configuration's queue, or a new one, "HTTPConnection"). Called once, before start.
    void initWithAsyncSocket(AsyncSocketPtr socket, HTTPConfigPtr configuration);
    // Starts reading the first request; a second call does nothing.
    void start();
    // Closes the connection.
    void stop();
    // Instead of start, for a connection the server has no room for: answers 503 at once and
    // closes, reading nothing.
    void refuseConnection();
    // Since when the connection has waited for a request of which no byte has come, with no
    // answer under way; none while it is busy. On the connection queue.
    std::optional<std::chrono::steady_clock::time_point> idleSince() const;
    // On the connection queue: closes the connection when it is idle (as above), at once.
    bool closeIfIdle();

    const DispatchQueuePtr& connectionQueue() const { return socket_.queue(); }
    const HTTPConfigPtr& config() const { return socket_.config(); }

    // ----- Hooks (base behaviour in the comments) -----

    // "GET" and "HEAD".
    virtual bool supportsMethod(const std::string& method, const std::string& path);
    // "POST" and "PUT".
    virtual bool expectsRequestBodyFromMethod(const std::string& method, const std::string& path);
    // Longer bodies are refused with 413 and the connection closes. No limit: the base
    // streams the body to processBodyData and holds none of it.
    virtual std::uint64_t maximumRequestBodySize(const std::string& method, const std::string& path);
    // No TLS. A subclass that answers true (with certificates) has the socket start TLS first.
    virtual bool isSecureServer();
    virtual Array sslIdentityAndCertificates();
    // No protection. A subclass that protects a path answers 401 there until it authenticates
    // the request (isAuthenticated).
    virtual bool isPasswordProtected(const std::string& path);
    // Checks the current request's "Authorization" header against passwordForUser: Digest
    // (MD5, quality of protection "auth") or Basic, as useDigestAccessAuthentication selects.
    virtual bool isAuthenticated();
    // Digest; false selects Basic.
    virtual bool useDigestAccessAuthentication();
    // The realm of the challenge; a Digest answer must name it.
    virtual std::string realm();
    // None: nobody.
    virtual std::optional<std::string> passwordForUser(const std::string& username);
    // "WWW-Authenticate" of a 401 answer, the Digest one with a new nonce.
    void addDigestAuthChallenge(HTTPMessage& response);
    void addBasicAuthChallenge(HTTPMessage& response);
    // A new server nonce, shared by every connection of the process and good for a first use
    // during 300 seconds (scaled) after it was issued.
    static std::string generateNonce();
    static bool hasRecentNonce(const std::string& nonce);
    // A response for an existing regular file under the document root, or none (404): a small
    // file read at once, a larger one read off the connection queue. The file is found as
    // filePathForURI finds it, with one open beneath the root where the kernel can confine it
    // there. The method is not consulted.
    virtual HTTPResponsePtr httpResponseForMethod(const std::string& method, const std::string& path);
    // None: a WebSocket upgrade request ("Upgrade: websocket", "Connection" holding "Upgrade",
    // any case) is answered 404. A WebSocket made on asyncSocket() takes the connection over:
    // the server keeps it and this connection ends. A protected path must authenticate first.
    virtual WebSocketPtr webSocketForURI(const std::string& path);
    // Once before the body, with its declared length (all bits set for a chunked body).
    virtual void prepareForBodyWithSize(std::uint64_t contentLength);
    // Each portion of the body, in order.
    virtual void processBodyData(std::span<const std::uint8_t> postDataChunk);
    // After the last portion.
    virtual void finishBody();
    // "index.html", "index.htm".
    virtual std::vector<std::string> directoryIndexFileNames();
    std::optional<std::string> filePathForURI(const std::string& path);
    // The file the URI names under the document root, after symbolic links: none when it
    // would lie outside the root, when the decoded path holds a NUL, or (directories not
    // allowed) when it is a directory without an index file.
    virtual std::optional<std::string> filePathForURI(const std::string& path, bool allowDirectory);

    // Error answers: an empty body, "Content-Length: 0", written with a 30-second time-out.
    virtual void handleVersionNotSupported(const std::string& version);  // 505
    // 401 with the challenge useDigestAccessAuthentication selects.
    virtual void handleAuthenticationFailed();
    virtual void handleInvalidRequest(std::span<const std::uint8_t> data);  // 400, then close
    virtual void handleUnknownMethod(const std::string& method);            // 405, then close
    virtual void handleResourceNotFound();                                  // 404
    virtual void handleRequestBodyTooLarge();                               // 413, then close

    // ----- Services for subclasses -----

    // The request target as the request line carries it (path and query); none when there is
    // no request.
    std::optional<std::string> requestURI() const;
    // "a=1&b=2": items split at "&", key and value at the first "=", both percent-decoded
    // ("+" stays "+"). Items without "=" or with an empty or undecodable key are skipped; an
    // undecodable value is Null.
    static Dictionary parseParams(std::string_view query);
    // parseParams of the request's query, once its header is complete; none otherwise.
    std::optional<Dictionary> parseGetParams() const;
    // The connection's socket, for a WebSocket to take over in webSocketForURI.
    const AsyncSocketPtr& asyncSocket() const { return socket_.socket(); }
    // The request being read or answered; none between requests.
    HTTPMessage* request() { return receiver_.request(); }

    // ----- Sending (the response's side) -----

    // Called by an asynchronous response, from any thread, when it has data, or when it
    // cannot go on (the connection then closes once the queued writes are out). A response
    // that is not the current one is logged and ignored.
    void responseHasAvailableData(const HTTPResponsePtr& sender);
    void responseDidAbort(const HTTPResponsePtr& sender);

    // "Thu, 10 Dec 2026 05:30:25 GMT"
    static std::string dateAsString(Date date);
    // Body bytes handed to the socket and not yet written.
    std::uint64_t writeQueueSize() const { return sender_.writeQueueSize(); }

    // The size line of a chunk: lower-case hexadecimal without leading zeros, CR LF.
    static Bytes chunkedTransferSizeLineForLength(std::uint64_t length);
    static Bytes chunkedTransferFooter();

protected:
    // The common headers ("Date", "Accept-Ranges", then the response's own), serialised.
    virtual Bytes preprocessResponse(HTTPMessage& response);
    virtual Bytes preprocessErrorResponse(HTTPMessage& response);
    // The keep-alive decision after a response: HTTP/1.1 closes on "Connection: close",
    // HTTP/1.0 unless "Connection: Keep-Alive" (both without regard to case).
    virtual bool shouldDie();
    // Tells the response and the server that the connection is gone.
    virtual void die();
    // Releases the request and the response. An override calls this one.
    virtual void finishResponse();

    // ----- Socket callbacks (on the connection queue) -----

    void socketDidReadData(AsyncSocket& sock, std::span<const std::uint8_t> data, long tag) override;
    void socketDidWriteDataWithTag(AsyncSocket& sock, long tag) override;
    void socketDidCloseReadStream(AsyncSocket& sock) override;
    void socketDidDisconnect(AsyncSocket& sock, const std::optional<NSError>& error) override;

private:
    friend class HTTPRequestReceiver;
    friend class HTTPResponseSender;

    // Destroyed in the reverse order: the socket is closed before the response hears of it.
    HTTPResponseSender sender_{*this};
    HTTPRequestReceiver receiver_{*this};
    HTTPConnectionSocket socket_;
};
