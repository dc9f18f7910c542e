#include "webserver/http/HTTPConnectionSocket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

HTTPConnectionSocket::~HTTPConnectionSocket() {
    if (!socket_) return;
    socket_->setDelegate(std::weak_ptr<AsyncSocketDelegate>(), nullptr);
    socket_->disconnect();
}

void HTTPConnectionSocket::attach(AsyncSocketPtr socket, HTTPConfigPtr configuration,
                                  std::weak_ptr<AsyncSocketDelegate> delegate) {
    config_ = configuration ? std::move(configuration) : HTTPConfig::initWithServer({}, std::nullopt);
    queue_ = config_->queue() ? config_->queue() : DispatchQueue::serial("HTTPConnection");
    socket_ = std::move(socket);
    socket_->setDelegate(std::move(delegate), queue_);
}

// The socket reads from the moment it is accepted, while the server is still taking the
// connection in: a client that closes at once may have its socket close before the connection
// is its delegate (the server was told, and had nothing to do) or before the server lists it
// (its death came first). Either way nothing would ever take it off the server's list, whose
// count would never come back to zero; the connection starts after it was listed, so a socket
// found closed here has the server hear of it now.
HTTPConnectionSocket::Start HTTPConnectionSocket::start() {
    if (started_) return Start::AlreadyStarted;
    started_ = true;
    if (socket_ && !socket_->isDisconnected()) return Start::Ready;
    socket_.reset();
    return Start::Closed;
}

void HTTPConnectionSocket::serve(const Array& certificates) {
    if (!socket_) return;
    if (!certificates.empty()) {
        Dictionary settings;
        settings.set("kCFStreamSSLIsServer", true);
        settings.set("kCFStreamSSLCertificates", Value(certificates));
        settings.set("kCFStreamSSLLevel", "kCFStreamSocketSecurityLevelNegotiatedSSL");
        socket_->startTLS(std::move(settings));
    }
    // A client may end its side once its request is out and still wait for the answer: the
    // end of the input closes the connection only when no answer is due.
    socket_->setAutoDisconnectOnClosedReadStream(false);
    // A header and its body portion are written separately: without this a small second
    // write would wait for the client's delayed acknowledgement.
    socket_->performBlock([socket = socket_.get()] {
        const int fd = socket->socketFD();
        const int on = 1;
        if (fd != -1) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    });
}

void HTTPConnectionSocket::disconnect() {
    if (socket_) socket_->disconnect();
}

void HTTPConnectionSocket::disconnectAfterWriting() {
    if (socket_) socket_->disconnectAfterWriting();
}
