// A keep-alive connection that the server closes after reading a request, without answering:
// the HTTP layer may send that request again on a fresh connection only when repeating it is
// harmless. The bridge's calls are POSTs, which the bridge may already have acted on.

#include <gtest/gtest.h>

#include "platform/net/NSURLError.h"
#include "tests/bridge/Outcome.h"
#include "tests/support/fakebridge/ReusedConnectionDropper.h"

namespace {

struct ReusedConnectionCase {
    const char* name;
    std::string method;
    std::string path;
    std::string body;
    bool repeated;  // sent again on a fresh connection, and answered there
};

NSURLRequest requestFor(const ReusedConnectionCase& call, const std::string& baseURL) {
    if (call.method == "POST") return bridgePost(baseURL + call.path, call.body);
    NSURLRequest request(*NSURL::URLWithString(baseURL + call.path), 10);
    request.setHTTPMethod(call.method);
    return request;
}

TEST(ReusedConnection, OnlyARequestThatMayBeRepeatedIsSentAgainWhenTheServerClosesWithoutAnswering) {
    const std::vector<ReusedConnectionCase> cases = {
        {"a bridge call", "POST", "/api/Bridge", logOnCall, false},
        {"a paged matrix call", "POST", "/api/BridgeMatrix", tablesCall, false},
        {"a document", "GET", "/notes.json", "", true},
    };
    for (const auto& call : cases) {
        SCOPED_TRACE(call.name);
        FakeBridge::Options options;
        options.keepAlive = true;
        FakeBridge bridge(options);
        bridge.serve("/notes.json", "application/json", R"({"notes":[]})");
        ReusedConnectionDropper relay(bridge.port());

        const Outcome first = run(requestFor(call, relay.baseURL()));
        ASSERT_TRUE(first.done);
        EXPECT_TRUE(first.succeeded);
        relay.setDropping(true);
        const Outcome second = run(requestFor(call, relay.baseURL()));
        ASSERT_TRUE(second.done);
        EXPECT_EQ(relay.requestsDropped(), 1u) << "the second call went out on the first call's connection";

        if (call.repeated) {
            EXPECT_TRUE(second.succeeded);
            EXPECT_EQ(bridge.requestCount(), 2u);
            EXPECT_EQ(relay.requestsSeen(), 3u);
        } else {
            EXPECT_FALSE(second.succeeded);
            ASSERT_TRUE(second.error);
            EXPECT_EQ(second.error->code(), NSURLErrorNetworkConnectionLost);
            EXPECT_EQ(second.error->localizedDescription(), "The network connection was lost.");
            EXPECT_EQ(relay.requestsSeen(), 2u) << "one request per call";
            EXPECT_EQ(bridge.requestCount(), 1u);
        }
    }
}

}  // namespace
