// Basic and Digest authentication through a connection that protects "/index.html", seen
// by curl and by a raw client that writes its own Authorization headers.

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/webserver/http/ServerTesting.h"
#include "webserver/http/HTTPAuthenticationRequest.h"
#include "webserver/http/NSData+DataDigests.h"

namespace {

constexpr const char* kRealm = "vault@example.test";

// Requires a digest login for paths that begin with "/index.html" and leaves the rest open, so one
// server can show both behaviours. Returning nullopt marks an unknown user, which is distinct from
// a known user with another password. The password contains a colon on purpose: it exercises the
// splitting of "user:password" text.
class DigestConnection : public HTTPConnection {
public:
    bool isPasswordProtected(const std::string& path) override { return path.starts_with("/index.html"); }
    std::string realm() override { return kRealm; }
    std::optional<std::string> passwordForUser(const std::string& user) override {
        if (user == "alice") return "open:sesame";
        return std::nullopt;
    }
};

// Inherits the realm, the protected path and the user from DigestConnection, so the two classes
// differ in the scheme alone.
class BasicConnection : public DigestConnection {
public:
    bool useDigestAccessAuthentication() override { return false; }
};

std::string md5Hex(const std::string& text) { return hexStringValue(md5Digest(text)); }

// The ingredients of one Digest Authorization header. The defaults form a correct answer for
// "/index.html" once nonce is filled in from a challenge; a test changes single fields to make the
// answer wrong in exactly one respect. The response is computed anew by each call of header(), so
// changed fields are always hashed consistently with what is sent.
struct DigestAnswer {
    std::string user = "alice";
    std::string password = "open:sesame";
    std::string realm = kRealm;
    std::string method = "GET";
    // The target for the request line. header() does not read it, so it can differ from headerURI
    // to pose a mismatch between the request and its credentials.
    std::string uri = "/index.html";
    std::string headerURI = "/index.html";  // the uri parameter sent
    std::string nonce;
    std::string nc = "00000001";
    std::string cnonce = "0a4f113b";
    // Puts cnonce ahead of nonce in the list. Since "cnonce=" contains the text "nonce=", a plain
    // substring search would then pick up the wrong value.
    bool cnonceFirst = false;

    // Builds the qop=auth form of the answer: MD5 of ha1, nonce, nc, cnonce, "auth" and ha2 joined
    // by colons. nc goes out without quotes, and the same eight-digit text is hashed and sent, so
    // "00000002" must not be shortened to "2" in either place.
    std::string header() const {
        const std::string ha1 = md5Hex(user + ":" + realm + ":" + password);
        const std::string ha2 = md5Hex(method + ":" + headerURI);
        const std::string response = md5Hex(ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":auth:" + ha2);
        const std::string cn = "cnonce=\"" + cnonce + "\"";
        return "Digest username=\"" + user + "\", realm=\"" + realm + "\", " + (cnonceFirst ? cn + ", " : "") +
               "nonce=\"" + nonce + "\", uri=\"" + headerURI + "\", qop=auth, nc=" + nc + ", " +
               (cnonceFirst ? "" : cn + ", ") + "response=\"" + response + "\"";
    }
};

// The status of one GET of `uri` on the client's connection; the challenge's nonce, when the
// answer carries one, lands in *nonce.
int getRequest(Client& client, const std::string& uri, const std::optional<std::string>& authorization,
        std::string* nonce = nullptr) {
    std::string request = "GET " + uri + " HTTP/1.1\r\nHost: localhost\r\n";
    if (authorization) request += "Authorization: " + *authorization + "\r\n";
    EXPECT_TRUE(client.send(request + "\r\n"));
    const auto reply = client.readReply();
    // 0 is no HTTP status, so a connection that closed without a reply fails whichever status the
    // caller expects.
    if (!reply) return 0;
    // The caller's nonce is overwritten even when there is no challenge, in which case it becomes
    // empty and no earlier value can pass for a new one.
    if (nonce) {
        const auto challenge = reply->header("WWW-Authenticate");
        *nonce = challenge ? HTTPAuthenticationRequest::quotedSubHeaderFieldValue("nonce", *challenge).value_or("") : "";
    }
    return reply->status;
}

// Provokes a challenge by asking for the protected page without credentials. The 401 must leave
// the connection usable, because callers go on with the same client.
std::string freshNonce(Client& client) {
    std::string nonce;
    EXPECT_EQ(getRequest(client, "/index.html", std::nullopt, &nonce), 401);
    EXPECT_FALSE(nonce.empty());
    return nonce;
}

TEST(HTTPAuthentication, CurlPassesWithTheRightCredentialsOnly) {
    {
        TestServer server(Class<HTTPConnection>::of<DigestConnection>());
        const std::string url = "'" + server.url("/index.html") + "'";
        EXPECT_EQ(curl("--digest -u 'alice:open:sesame' " + url), "<h1>root</h1>");
        const std::string refused = curl("-i --digest -u alice:wrong " + url);
        EXPECT_NE(refused.find("HTTP/1.1 401"), std::string::npos) << refused;
        EXPECT_NE(refused.find(std::string("WWW-Authenticate: Digest realm=\"") + kRealm + "\", qop=\"auth\", nonce=\""),
                  std::string::npos)
            << refused;
        // The password is right but the user is unknown, which must look the same from outside as
        // a wrong password: a plain 401.
        EXPECT_EQ(curl("-o /dev/null -w '%{http_code}' --digest -u bob:open:sesame " + url), "401");
        // Unprotected paths need nothing.
        EXPECT_EQ(curl("-o /dev/null -w '%{http_code}' '" + server.url("/empty.txt") + "'"), "200");
    }
    {
        TestServer server(Class<HTTPConnection>::of<BasicConnection>());
        const std::string url = "'" + server.url("/index.html") + "'";
        EXPECT_EQ(curl("-u 'alice:open:sesame' " + url), "<h1>root</h1>");
        const std::string refused = curl("-i -u alice:open " + url);
        EXPECT_NE(refused.find("HTTP/1.1 401"), std::string::npos) << refused;
        EXPECT_NE(refused.find(std::string("WWW-Authenticate: Basic realm=\"") + kRealm + "\""), std::string::npos)
            << refused;
    }
}

TEST(HTTPAuthentication, BasicCredentialsSplitAtTheFirstColon) {
    TestServer server(Class<HTTPConnection>::of<BasicConnection>());
    Client client(server.port());
    // The scheme name is matched without regard to case and spaces around the credentials are
    // tolerated. "alice:open:sesame" must give the user "alice" and the password "open:sesame";
    // splitting at the last colon would give "alice:open" and "sesame" instead.
    const struct {
        std::string header;
        int status;
    } cases[] = {
        {"Basic " + base64Encoded(std::string_view("alice:open:sesame")), 200},
        {"basic " + base64Encoded(std::string_view("alice:open:sesame")), 200},
        {"BASIC   " + base64Encoded(std::string_view("alice:open:sesame")) + "  ", 200},
        {"Basic " + base64Encoded(std::string_view("alice:open")), 401},
        {"Basic " + base64Encoded(std::string_view("aliceopen:sesame")), 401},
        {"Basic " + base64Encoded(std::string_view("alice")), 401},   // no colon
        {"Basic " + base64Encoded(std::string_view("alice:open:sesame\xff")), 401},
        {"Basic", 401},
        {"Digest username=\"alice\"", 401},
    };
    // All cases share one connection, so each refusal must also leave it open for the next
    // request.
    for (const auto& c : cases) EXPECT_EQ(getRequest(client, "/index.html", c.header), c.status) << c.header;
}

TEST(HTTPAuthentication, DigestAcceptsGrowingCountsAndRefusesReplaysAndMismatches) {
    TestServer server(Class<HTTPConnection>::of<DigestConnection>());
    Client client(server.port());
    DigestAnswer answer;
    answer.nonce = freshNonce(client);
    // The challenge was answered: the nonce's expiry, minutes away, is no work anybody waits for.
    EXPECT_TRUE(runUntilIdle());

    EXPECT_EQ(getRequest(client, "/index.html", answer.header()), 200);
    answer.nc = "00000002";
    EXPECT_EQ(getRequest(client, "/index.html", answer.header()), 200);
    EXPECT_EQ(getRequest(client, "/index.html", answer.header()), 401) << "a replayed count";
    answer.nc = "00000001";
    EXPECT_EQ(getRequest(client, "/index.html", answer.header()), 401) << "a lower count";

    // Failed checks leave the count where it was: 3 still works after refused 5s.
    const auto refusedWith = [&](auto change) {
        DigestAnswer wrong = answer;
        wrong.nc = "00000005";
        change(wrong);
        return getRequest(client, wrong.uri, wrong.header());
    };
    EXPECT_EQ(refusedWith([](DigestAnswer& a) { a.password = "open:sesamE"; }), 401);
    EXPECT_EQ(refusedWith([](DigestAnswer& a) { a.headerURI = "/index.html?x"; }), 401);
    // The reverse of the case before: here the request line carries the query and the header names
    // the bare path. Both sides must agree exactly, query included.
    EXPECT_EQ(refusedWith([](DigestAnswer& a) { a.uri = "/index.html?other"; }), 401);
    EXPECT_EQ(refusedWith([](DigestAnswer& a) { a.realm = "other@example.test"; }), 401);
    EXPECT_EQ(refusedWith([](DigestAnswer& a) { a.user = "mallory"; }), 401);
    EXPECT_EQ(refusedWith([](DigestAnswer& a) { a.nonce = "not-a-nonce-we-issued"; }), 401);
    // Had one of the refused fives been recorded, 3 would now count as a replay and be refused.
    answer.nc = "00000003";
    EXPECT_EQ(getRequest(client, "/index.html", answer.header()), 200);

    // The parameters are items of a list, in any order: a cnonce listed first is not the nonce.
    answer.nc = "00000004";
    answer.cnonceFirst = true;
    EXPECT_EQ(getRequest(client, "/index.html", answer.header()), 200);

    // A correct answer for another target is refused on this one.
    answer.nc = "00000006";
    answer.headerURI = "/index.html?b=2";
    EXPECT_EQ(getRequest(client, "/index.html", answer.header()), 401);
    answer.uri = answer.headerURI;
    // The same header, still with count 6, passes once the request line names the target it was
    // computed for. This also shows that the refusal just before did not use up the count, and
    // that counts may skip values: 5 was never accepted.
    EXPECT_EQ(getRequest(client, answer.uri, answer.header()), 200);
}

TEST(HTTPAuthentication, StaleNonceIsRefusedWithAFreshOne) {
    TestServer server(Class<HTTPConnection>::of<DigestConnection>());
    DigestAnswer answer;
    // The scale is global to the process, so the old factor is kept and put back before the second
    // connection opens. The checks in between are EXPECTs, which carry on after a failure; an
    // ASSERT would leave the test with the shrunken scale still in force.
    const double factor = TimeScale::factor();
    TimeScale::setFactor(0.001);  // 300 s pass in 0.3 s (the connection's own time-outs too)
    {
        Client first(server.port());
        answer.nonce = freshNonce(first);
    }
    EXPECT_TRUE(runUntil([&] { return !HTTPConnection::hasRecentNonce(answer.nonce); }));
    TimeScale::setFactor(factor);

    Client client(server.port());
    std::string renewed;
    // The answer is correct in itself and its count was never used, so the nonce's age is what
    // gets it refused. The refusal carries a new nonce for the client to retry with.
    EXPECT_EQ(getRequest(client, "/index.html", answer.header(), &renewed), 401);
    EXPECT_FALSE(renewed.empty());
    EXPECT_NE(renewed, answer.nonce);
    answer.nonce = renewed;
    // header() hashes the renewed nonce, and count 1 is acceptable again because counting starts
    // afresh with each nonce.
    EXPECT_EQ(getRequest(client, "/index.html", answer.header()), 200);
}

TEST(HTTPAuthentication, DigestHeaderParsesAsAList) {
    // Feeds a header straight to the parser through a message built by hand; no server or
    // connection is involved.
    const auto parse = [](const std::string& header) {
        auto request = HTTPMessage::request("GET", "/", "HTTP/1.1");
        request.setHeaderField("Authorization", header);
        return HTTPAuthenticationRequest(request);
    };
    {
        // The list holds the awkward forms together: escaped quotes inside a value, commas inside
        // quoted values that must not split the list, and an item that follows its comma without a
        // space.
        const auto auth = parse("Digest cnonce=\"c1\", nonce=\"n1\", username=\"a \\\"b\\\"\", nc=00000001, "
                                "qop=\"auth\", uri=\"/x?a=1,2\", realm=\"r\",response=\"f0\"");
        EXPECT_TRUE(auth.isDigest());
        EXPECT_FALSE(auth.isBasic());
        EXPECT_EQ(auth.nonce(), "n1");
        EXPECT_EQ(auth.cnonce(), "c1");
        EXPECT_EQ(auth.username(), "a \"b\"");
        EXPECT_EQ(auth.nc(), "00000001");
        EXPECT_EQ(auth.qop(), "auth");
        EXPECT_EQ(auth.uri(), "/x?a=1,2");
        EXPECT_EQ(auth.realm(), "r");
        EXPECT_EQ(auth.response(), "f0");
    }
    // Malformed lists carry nothing; a name in the wrong form is absent.
    for (const char* header : {"Digest nonce=\"open", "Digest nonce", "Digest =\"x\"", "Digest nonce=\"a\" b"}) {
        const auto auth = parse(header);
        EXPECT_TRUE(auth.isDigest()) << header;
        EXPECT_FALSE(auth.nonce()) << header;
    }
    // The quoted and the unquoted form are not interchangeable: nonce must be quoted and nc must
    // not be, so here both are absent although the list itself is well formed.
    EXPECT_FALSE(parse("Digest nonce=abc, nc=\"1\"").nonce());
    EXPECT_FALSE(parse("Digest nonce=abc, nc=\"1\"").nc());
    // The scheme has to match as a whole word, not as a prefix.
    EXPECT_FALSE(parse("Digestive nonce=\"a\"").isDigest());
    // The comma inside the quoted realm must not end that item, or the search would go wrong
    // before it reaches stale.
    EXPECT_EQ(HTTPAuthenticationRequest::nonquotedSubHeaderFieldValue("stale", "Digest realm=\"x, y\", stale=TRUE"),
              "TRUE");
}

}  // namespace
