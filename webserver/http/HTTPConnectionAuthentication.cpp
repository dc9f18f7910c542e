// The authentication hooks of HTTPConnection: challenges and the process's server nonces. The
// checks of Basic and Digest credentials are HTTPCredentialCheck's.

#include "webserver/http/HTTPConnection.h"

#include <algorithm>
#include <deque>

#include "platform/dispatch/PendingWork.h"
#include "platform/foundation/NSUUID.h"

namespace {

constexpr double kNonceLifetime = 300;
// Every 401 issues a nonce; a flood of them must not grow the list without end. The oldest
// go first, so a client answering its challenge in time is rarely affected.
constexpr std::size_t kMaximumRecentNonces = 10000;

struct NonceStore {
    DispatchQueuePtr queue = DispatchQueue::serial("HTTPConnection-Nonce");
    std::deque<std::string> recent;  // touched only on the queue
};

NonceStore& nonceStore() {
    static auto* store = new NonceStore();  // never destroyed: delayed removals may outlive statics
    return *store;
}

}  // namespace

bool HTTPConnection::isPasswordProtected(const std::string&) { return false; }

bool HTTPConnection::isAuthenticated() { return receiver_.isAuthenticated(); }

bool HTTPConnection::useDigestAccessAuthentication() { return true; }

std::string HTTPConnection::realm() { return "webserver@stelvane.local"; }

std::optional<std::string> HTTPConnection::passwordForUser(const std::string&) { return std::nullopt; }

void HTTPConnection::addDigestAuthChallenge(HTTPMessage& response) {
    response.setHeaderField("WWW-Authenticate",
                            "Digest realm=\"" + realm() + "\", qop=\"auth\", nonce=\"" + generateNonce() + "\"");
}

void HTTPConnection::addBasicAuthChallenge(HTTPMessage& response) {
    response.setHeaderField("WWW-Authenticate", "Basic realm=\"" + realm() + "\"");
}

std::string HTTPConnection::generateNonce() {
    std::string nonce = NSUUID().UUIDString();
    NonceStore& store = nonceStore();
    store.queue->async([&store, nonce] {
        store.recent.push_back(nonce);
        if (store.recent.size() > kMaximumRecentNonces) store.recent.pop_front();
    });
    // Housekeeping nobody waits for: a request being answered must not keep the loop busy for
    // the nonce's lifetime.
    PendingWork::Scope uncounted(false);
    store.queue->after(kNonceLifetime, [&store, nonce] {
        const auto it = std::find(store.recent.begin(), store.recent.end(), nonce);
        if (it != store.recent.end()) store.recent.erase(it);
    });
    return nonce;
}

bool HTTPConnection::hasRecentNonce(const std::string& nonce) {
    NonceStore& store = nonceStore();
    bool found = false;
    store.queue->sync([&] { found = std::find(store.recent.begin(), store.recent.end(), nonce) != store.recent.end(); });
    return found;
}
