// A server that answers 401 asking for Basic authentication: the connection asks its delegate,
// or answers from the credential store, and sends the request again with the password.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/NSHTTPURLResponse.h"
#include "platform/net/NSURLConnection.h"
#include "platform/net/NSURLCredentialStorage.h"
#include "platform/net/NetworkThread.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/fakebridge/FakeBridge.h"

namespace {

using Override = FakeBridge::Override;

constexpr const char* adminSecret = "Basic YWRtaW46c2VjcmV0";  // admin:secret

// A delegate that records the challenges it is put and answers the first of each request with
// its credential, or leaves the answer to the connection.
class ChallengeRecorder final : public NSURLConnectionDelegate {
public:
    // Without an answer, each challenge is left to the connection's default handling.
    ChallengeRecorder(bool usesStorage, std::optional<NSURLCredential> answer) : usesStorage_(usesStorage), answer_(std::move(answer)) {}

    bool connectionShouldUseCredentialStorage(NSURLConnection&) override { return usesStorage_; }
    // Declines other schemes, so a Digest or Bearer challenge is not put to this delegate.
    bool connectionCanAuthenticateAgainstProtectionSpace(NSURLConnection&, const NSURLProtectionSpace& space) override {
        return space.authenticationMethod == NSURLAuthenticationMethodHTTPBasic;
    }
    // The lock covers just the recording and is released before the challenge is answered, so no
    // call into the connection is made while holding it.
    void connectionDidReceiveAuthenticationChallenge(NSURLConnection&, NSURLAuthenticationChallenge& challenge) override {
        {
            std::lock_guard lock(mutex_);
            spaces_.push_back(challenge.protectionSpace());
            failureCounts_.push_back(challenge.previousFailureCount());
        }
        // With a credential, a first challenge has failure count 0 and gets the password; the next
        // has count 1 and is continued without one, which ends the exchange instead of sending the
        // same password again.
        if (answer_ && challenge.previousFailureCount() == 0) challenge.useCredential(*answer_);
        else if (answer_) challenge.continueWithoutCredential();
        else challenge.performDefaultHandling();
    }
    // status_ stays 0 if no HTTP response arrives, so a test can tell that from a 401.
    void connectionDidReceiveResponse(NSURLConnection&, const NSURLResponsePtr& response) override {
        if (auto http = std::dynamic_pointer_cast<const NSHTTPURLResponse>(response)) status_ = http->statusCode();
    }
    void connectionDidFinishLoading(NSURLConnection&) override { done_ = true; }
    void connectionDidFailWithError(NSURLConnection&, const NSError&) override {
        // Set before done_, so a test thread that sees done() true also sees the failure.
        failed_ = true;
        done_ = true;
    }

    bool done() const { return done_; }
    bool failed() const { return failed_; }
    int status() const { return status_; }
    // Returns a copy made under the lock, so the caller can look through it while the network
    // thread adds to the list.
    std::vector<NSURLProtectionSpace> spaces() const {
        std::lock_guard lock(mutex_);
        return spaces_;
    }
    std::vector<long> failureCounts() const {
        std::lock_guard lock(mutex_);
        return failureCounts_;
    }

private:
    // This and answer_ are const, so the network thread reads them without the lock.
    const bool usesStorage_;
    const std::optional<NSURLCredential> answer_;
    mutable std::mutex mutex_;  // guards the two lists: written on the network thread
    std::vector<NSURLProtectionSpace> spaces_;
    std::vector<long> failureCounts_;
    // Atomic because the test thread polls done_ while the callbacks write these on the network
    // thread.
    std::atomic<int> status_{0};
    std::atomic<bool> done_{false};
    std::atomic<bool> failed_{false};
};

// Must equal the space the connection builds from the URL and the challenge, so the port is the
// one this server listens on.
NSURLProtectionSpace spaceOf(const FakeBridge& server, const std::string& realm) {
    return NSURLProtectionSpace{"127.0.0.1", server.port(), "http", NSURLAuthenticationMethodHTTPBasic, realm};
}

// Returns before the load has run; callers wait on the recorder's done(). The request and the
// delegate are captured by value to stay alive until the network thread runs the block. The URL
// must parse, as the result is dereferenced unchecked.
void load(const std::string& url, const std::shared_ptr<NSURLConnectionDelegate>& delegate) {
    NSURLRequest request(*NSURL::URLWithString(url), 10);
    NetworkThread::shared().perform([request, delegate] { NSURLConnection::connectionWithRequest(request, delegate)->start(); });
}

// The Authorization header of each request the server received.
std::vector<std::string> authorizations(const FakeBridge& server) {
    // A request without the header gives an empty string instead of being left out, so {"",
    // adminSecret} reads as a bare first try followed by one with the password.
    std::vector<std::string> sent;
    for (const auto& request : server.requests()) sent.push_back(request.header("Authorization").value_or(""));
    return sent;
}

TEST(URLCredential, AServersPasswordChallengeGoesToTheDelegateInTheRealmItNames) {
    struct Case {
        const char* name;
        std::string challenge;  // the WWW-Authenticate value
        std::optional<std::string> realm;  // std::nullopt: no challenge put, the 401 stands
    };
    // Commas inside quotes, as in nonce="a,b", must not split a challenge, and escaped quotes are
    // unescaped in the realm. A Basic challenge with no realm is still put, with an empty one,
    // unlike the last two rows where none is put at all.
    const std::vector<Case> cases = {
        {"basic", R"(Basic realm="Stelvane Bridge")", "Stelvane Bridge"},
        {"scheme in capitals, unquoted realm", "BASIC realm=bridge", "bridge"},
        {"after a digest challenge", R"(Digest realm="other", nonce="a,b", qop="auth", Basic realm="second")", "second"},
        {"escaped quote, then another scheme", R"(Basic realm="say \"hi\"", charset="UTF-8", Bearer)", "say \"hi\""},
        {"no realm", "Basic", ""},
        {"bearer only", R"(Bearer realm="api")", std::nullopt},
        {"digest only", R"(Digest realm="x", nonce="y")", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBridge server;
        server.serve("/page", "text/plain", "hello");
        // times = 1 refuses the first request alone, so the retry reaches the page and gets 200.
        server.setOverride(Override{.status = 401, .headers = {{"WWW-Authenticate", c.challenge}}, .times = 1});
        auto recorder = std::make_shared<ChallengeRecorder>(true, NSURLCredential::credentialWithUser("admin", "secret"));
        load(server.baseURL() + "/page", recorder);
        ASSERT_TRUE(runUntil([&] { return recorder->done(); }));
        EXPECT_FALSE(recorder->failed());
        // With no scheme the delegate accepts, the 401 is delivered as an ordinary response: the
        // load finishes without an error after a single request.
        if (!c.realm) {
            EXPECT_TRUE(recorder->spaces().empty());
            EXPECT_EQ(recorder->status(), 401);
            EXPECT_EQ(authorizations(server), std::vector<std::string>{""});
            continue;
        }
        // An ASSERT, because the next line indexes the list.
        ASSERT_EQ(recorder->spaces().size(), 1u);
        EXPECT_EQ(recorder->spaces()[0], spaceOf(server, *c.realm));
        EXPECT_EQ(recorder->status(), 200);
        EXPECT_EQ(authorizations(server), (std::vector<std::string>{"", adminSecret}));
    }
}

TEST(URLCredential, ARefusedPasswordIsCountedAndTheDelegateMayGiveUp) {
    FakeBridge server;
    server.serve("/page", "text/plain", "hello");
    // No times is given, so the retry with the password is refused as well.
    server.setOverride(Override{.status = 401, .headers = {{"WWW-Authenticate", R"(Basic realm="r")"}}});
    auto recorder = std::make_shared<ChallengeRecorder>(true, NSURLCredential::credentialWithUser("admin", "secret"));
    load(server.baseURL() + "/page", recorder);
    ASSERT_TRUE(runUntil([&] { return recorder->done(); }));
    // The first challenge has no failure behind it; the second counts the password just refused.
    EXPECT_EQ(recorder->failureCounts(), (std::vector<long>{0, 1}));
    // Going on without a password makes the second 401 the response.
    EXPECT_EQ(recorder->status(), 401);
    // Two requests and not three: giving up sends nothing more.
    EXPECT_EQ(authorizations(server), (std::vector<std::string>{"", adminSecret}));
}

TEST(URLCredential, TheDefaultHandlingTriesTheStoresDefaultOnceWhenTheDelegateLetsItUseTheStore) {
    // sent lists the Authorization values expected in order, one for each request.
    struct Case {
        const char* name;
        bool usesStorage;
        int refusals;  // how many 401s the server answers
        std::vector<std::string> sent;
        int status;
    };
    // In the second row the server would refuse five times, yet two requests are expected: the
    // stored default is not tried again after it fails. In the third the store holds the password,
    // but the delegate forbids its use.
    const std::vector<Case> cases = {
        {"taken", true, 1, {"", adminSecret}, 200},
        {"refused: tried once only", true, 5, {"", adminSecret}, 401},
        {"store not to be used", false, 1, {""}, 401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBridge server;
        server.serve("/page", "text/plain", "hello");
        server.setOverride(Override{.status = 401, .headers = {{"WWW-Authenticate", R"(Basic realm="store")"}}, .times = c.refusals});
        const NSURLProtectionSpace space = spaceOf(server, "store");
        const auto kept = NSURLCredential::credentialWithUser("admin", "secret", NSURLCredentialPersistence::ForSession);
        // The store is shared by the whole process, so the credential goes in before the load
        // starts and is taken out at the end of the case.
        NSURLCredentialStorage::sharedCredentialStorage().setDefaultCredential(kept, space);
        // With no credential of its own, the recorder calls performDefaultHandling, which is what
        // lets the connection turn to the store.
        auto recorder = std::make_shared<ChallengeRecorder>(c.usesStorage, std::nullopt);
        load(server.baseURL() + "/page", recorder);
        ASSERT_TRUE(runUntil([&] { return recorder->done(); }));
        EXPECT_EQ(authorizations(server), c.sent);
        EXPECT_EQ(recorder->status(), c.status);
        NSURLCredentialStorage::sharedCredentialStorage().removeCredential(kept, space);
    }
}

TEST(URLCredential, APasswordTheServerTookIsKeptWhenItsPersistenceAndTheDelegateAllow) {
    // kept needs both conditions: a persistence other than None and a delegate that allows the
    // store.
    struct Case {
        const char* name;
        NSURLCredentialPersistence persistence;
        bool usesStorage;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"for the session", NSURLCredentialPersistence::ForSession, true, true},
        {"permanent", NSURLCredentialPersistence::Permanent, true, true},
        {"not to be kept", NSURLCredentialPersistence::None, true, false},
        {"store not to be used", NSURLCredentialPersistence::ForSession, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBridge server;
        server.serve("/page", "text/plain", "hello");
        server.setOverride(Override{.status = 401, .headers = {{"WWW-Authenticate", R"(Basic realm="keep")"}}, .times = 1});
        const auto given = NSURLCredential::credentialWithUser("admin", "secret", c.persistence);
        auto recorder = std::make_shared<ChallengeRecorder>(c.usesStorage, given);
        load(server.baseURL() + "/page", recorder);
        ASSERT_TRUE(runUntil([&] { return recorder->done(); }));
        // The password was accepted in all four cases, so a missing entry below comes from the
        // persistence or the delegate, not from a failed login.
        EXPECT_EQ(recorder->status(), 200);
        auto& store = NSURLCredentialStorage::sharedCredentialStorage();
        const auto credentials = store.credentialsForProtectionSpace(spaceOf(server, "keep"));
        EXPECT_EQ(credentials.count("admin"), c.kept ? 1u : 0u);
        // Kept is not the default.
        EXPECT_FALSE(store.defaultCredentialForProtectionSpace(spaceOf(server, "keep")));
        // Done for the rows that kept nothing too; it leaves the shared store without this entry
        // for the next case.
        store.removeCredential(given, spaceOf(server, "keep"));
    }
}

TEST(URLCredential, TheStoreKeepsOneCredentialPerUserAndSpace) {
    auto& store = NSURLCredentialStorage::sharedCredentialStorage();
    // The capitals matter: the copy below differs in the case of its host alone and must name the
    // same space, while another realm makes a different one.
    const NSURLProtectionSpace space{"Store.Example", 8080, "https", NSURLAuthenticationMethodHTTPBasic, "realm"};
    NSURLProtectionSpace sameHostOtherCase = space;
    sameHostOtherCase.host = "store.example";
    NSURLProtectionSpace otherRealm = space;
    otherRealm.realm = "other";

    const auto first = NSURLCredential::credentialWithUser("ann", "1", NSURLCredentialPersistence::ForSession);
    const auto second = NSURLCredential::credentialWithUser("ann", "2", NSURLCredentialPersistence::Permanent);
    const auto bob = NSURLCredential::credentialWithUser("bob", "3", NSURLCredentialPersistence::ForSession);
    store.setCredential(NSURLCredential::credentialWithUser("nobody", "x"), space);  // not to be kept
    store.setCredential(NSURLCredential::credentialForTrust(), space);               // no password
    store.setCredential(first, space);
    // Setting a default also stores it. As "ann" already has an entry in this space, second
    // replaces first, leaving two credentials: ann's with password 2 and bob's.
    store.setDefaultCredential(second, sameHostOtherCase);
    store.setCredential(bob, space);
    const auto kept = store.credentialsForProtectionSpace(space);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept.at("ann"), second);
    EXPECT_EQ(kept.at("bob"), bob);
    EXPECT_EQ(store.defaultCredentialForProtectionSpace(space), second);
    EXPECT_TRUE(store.credentialsForProtectionSpace(otherRealm).empty());

    // Removing a credential that is also the default clears the default with it, and bob's entry
    // stays.
    store.removeCredential(second, space);
    EXPECT_FALSE(store.defaultCredentialForProtectionSpace(space));
    EXPECT_EQ(store.credentialsForProtectionSpace(space).size(), 1u);
    // Besides checking that the space can become empty, this leaves nothing of the test in the
    // shared store.
    store.removeCredential(bob, space);
    EXPECT_TRUE(store.credentialsForProtectionSpace(space).empty());
}

}  // namespace
