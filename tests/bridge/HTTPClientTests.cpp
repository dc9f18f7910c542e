#include <gtest/gtest.h>

#include "bridge/HTTPClient.h"
#include "bridge/ImageRequestOperation.h"
#include "bridge/JSONRequestOperation.h"
#include "bridge/QueryStringPair.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIDevice.h"
#include "tests/bridge/Outcome.h"

namespace {

HTTPClientPtr clientFor(const std::string& url) { return HTTPClient::clientWithBaseURL(NSURL::URLWithString(url)); }

std::string textOf(const std::optional<Bytes>& bytes) { return bytes ? std::string(bytes->begin(), bytes->end()) : ""; }

TEST(HTTPClient, ABaseURLWithAPathGainsItsSlashAndAPostToTheEndpointHitsExactlyIt) {
    EXPECT_EQ(clientFor("http://host:8080/api/Bridge")->baseURL().absoluteString(), "http://host:8080/api/Bridge/");
    EXPECT_EQ(clientFor("http://host:8080")->baseURL().absoluteString(), "http://host:8080");
    EXPECT_EQ(clientFor("http://host:8080/api/")->baseURL().absoluteString(), "http://host:8080/api/");

    FakeBridge bridge;
    const NSURL endpoint = *NSURL::URLWithString(bridge.bridgeURL());
    auto client = HTTPClient::clientWithBaseURL(endpoint);
    client->setParameterEncoding(JSONParameterEncoding);
    const Value body = Value::fromJSON(logOnCall);
    NSURLRequest request = client->requestWithMethod("POST", endpoint.path(), body);
    EXPECT_EQ(request.URL().absoluteString(), bridge.bridgeURL());
    EXPECT_EQ(request.valueForHTTPHeaderField("Content-Type"), "application/json; charset=utf-8");
    // Compact: no whitespace between the tokens.
    EXPECT_EQ(textOf(request.HTTPBody()), logOnCall);

    const Outcome outcome = run(request);
    ASSERT_TRUE(outcome.succeeded) << (outcome.error ? outcome.error->description() : "");
    const auto sent = bridge.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/api/Bridge");
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(sent[0].body, logOnCall);
    EXPECT_FALSE(sent[0].header("Authorization"));
    EXPECT_EQ(sent[0].header("User-Agent"), "stelvane/1.0.0 (iPad; iOS 12.4; Scale/1.00)");
    EXPECT_NE(sent[0].header("Accept-Language").value_or("").find(", en-us;q=0.8"), std::string::npos);
}

TEST(HTTPClient, TheUserAgentNamesTheDeviceTheProgramRunsAs) {
    DeviceProfile retina = *DeviceProfile::named("iphone-notch");
    retina.scale = 3;
    retina.systemVersion = "13.1";
    struct Case {
        DeviceProfile device;
        std::string userAgent;
    };
    const std::vector<Case> cases = {
        {*DeviceProfile::named("ipad"), "stelvane/1.0.0 (iPad; iOS 12.4; Scale/1.00)"},
        {*DeviceProfile::named("iphone"), "stelvane/1.0.0 (iPhone; iOS 12.4; Scale/1.00)"},
        {retina, "stelvane/1.0.0 (iPhone; iOS 13.1; Scale/3.00)"},
    };
    for (const auto& c : cases) {
        UIDevice::currentDevice().setProfile(c.device);
        EXPECT_EQ(clientFor("http://host/api/Bridge")->defaultValueForHeader("User-Agent"), c.userAgent) << c.device.name;
    }
    UIDevice::currentDevice().setProfile(*DeviceProfile::named("ipad"));
}

TEST(HTTPClient, ParametersBecomeAQueryStringForGetHeadAndDelete) {
    auto client = clientFor("http://host/base/");
    const Value parameters = Value::dictionary({{"b", Value(1)},
                                                {"A", Value::array({Value(1), Value(2)})},
                                                {"c", Value::dictionary({{"x", Value::null()}})}});
    struct Case {
        const char* method;
        const char* path;
        std::string url;
    };
    const std::vector<Case> cases = {
        {"GET", "items", "http://host/base/items?A[]=1&A[]=2&b=1&c[x]"},
        {"HEAD", "items", "http://host/base/items?A[]=1&A[]=2&b=1&c[x]"},
        {"DELETE", "items", "http://host/base/items?A[]=1&A[]=2&b=1&c[x]"},
        {"GET", "items?page=2", "http://host/base/items?page=2&A[]=1&A[]=2&b=1&c[x]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        const NSURLRequest request = client->requestWithMethod(c.method, c.path, parameters);
        EXPECT_EQ(request.URL().absoluteString(), c.url);
        EXPECT_FALSE(request.HTTPBody());
        EXPECT_FALSE(request.valueForHTTPHeaderField("Content-Type"));
    }
    const NSURLRequest bare = client->requestWithMethod("POST", "items", Value());
    EXPECT_FALSE(bare.HTTPBody());
    EXPECT_FALSE(bare.valueForHTTPHeaderField("Content-Type"));
}

TEST(HTTPClient, QueryStringsEscapeWhatAURLCannotCarry) {
    struct Case {
        Value parameters;
        std::string query;
    };
    const std::vector<Case> cases = {
        {Value::dictionary({{"q", Value("a b&c=d")}}), "q=a%20b%26c%3Dd"},
        {Value::dictionary({{"path", Value(":/?#@!$()~';+")}}), "path=%3A%2F%3F%23%40%21%24%28%29%7E%27%3B%2B"},
        {Value::dictionary({{"keep", Value("[a].b")}}), "keep=[a].b"},
        {Value::dictionary({{"name", Value("Gr\u00fc\u00dfe")}}), "name=Gr%C3%BC%C3%9Fe"},
        {Value::dictionary({{"Zeta", Value(1)}, {"alpha", Value(2)}, {"Beta", Value(3)}}), "alpha=2&Beta=3&Zeta=1"},
        {Value::dictionary({{"flag", Value(true)}, {"ratio", Value(0.5)}}), "flag=1&ratio=0.5"},
        {Value::dictionary({{"deep", Value::dictionary({{"list", Value::array({Value("x"), Value::dictionary({{"k", Value("v")}})})}})}}),
         "deep[list][]=x&deep[list][][k]=v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(QueryStringPair::queryStringFromParametersWithEncoding(c.parameters, NSUTF8StringEncoding), c.query);
    }
}

TEST(HTTPClient, BodiesFollowTheParameterEncoding) {
    auto client = clientFor("http://host/");
    const Value parameters = Value::dictionary({{"name", Value("a b")}, {"count", Value(2)}});

    const NSURLRequest form = client->requestWithMethod("PUT", "things", parameters);
    EXPECT_EQ(form.valueForHTTPHeaderField("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(textOf(form.HTTPBody()), "count=2&name=a%20b");

    client->setParameterEncoding(PropertyListParameterEncoding);
    const NSURLRequest plist = client->requestWithMethod("POST", "things", parameters);
    EXPECT_EQ(plist.valueForHTTPHeaderField("Content-Type"), "application/x-plist; charset=utf-8");
    EXPECT_NE(textOf(plist.HTTPBody()).find("<dict><key>name</key><string>a b</string><key>count</key><integer>2</integer></dict>"),
              std::string::npos);

    // A value JSON cannot hold leaves the request without a body instead of a broken one.
    client->setParameterEncoding(JSONParameterEncoding);
    const NSURLRequest broken = client->requestWithMethod("POST", "things", Value::dictionary({{"bad", Value(std::string("\xff"))}}));
    EXPECT_FALSE(broken.HTTPBody());
}

TEST(HTTPClient, MissingArgumentsAreACallersMistake) {
    EXPECT_THROW(HTTPClient::clientWithBaseURL(std::nullopt), NSException);
    auto client = clientFor("http://host/");
    try {
        client->requestWithMethod(std::nullopt, "x", Value());
        FAIL();
    } catch (const NSException& exception) {
        EXPECT_EQ(exception.name(), NSInternalInconsistencyException);
        EXPECT_EQ(exception.reason(), "Invalid parameter not satisfying: method");
    }
}

TEST(HTTPClient, AuthorizationHeaders) {
    auto client = clientFor("http://host/");
    client->setAuthorizationHeaderWithUsername("Aladdin", "open sesame");
    EXPECT_EQ(client->defaultValueForHeader("Authorization"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    client->setAuthorizationHeaderWithToken("abc");
    EXPECT_EQ(client->defaultValueForHeader("authorization"), "Token token=\"abc\"");
    client->clearAuthorizationHeader();
    EXPECT_FALSE(client->defaultValueForHeader("Authorization"));
}

TEST(HTTPClient, OperationClassesAreChosenByTheRequestLastRegisteredFirst) {
    auto client = clientFor("http://host/");
    EXPECT_FALSE(client->registerHTTPOperationClass(HTTPOperationClass::of<NSOperation>("NSOperation")));
    EXPECT_TRUE(client->registerHTTPOperationClass(HTTPOperationClass::of<JSONRequestOperation>("JSONRequestOperation")));
    EXPECT_EQ(client->registeredHTTPOperationClassNames(), std::vector<std::string>{"JSONRequestOperation"});

    NSURLRequest wantsJSON = client->requestWithMethod("GET", "items", Value());
    wantsJSON.setValue("text/html, application/json;q=0.9", "Accept");
    EXPECT_TRUE(std::dynamic_pointer_cast<JSONRequestOperation>(client->HTTPRequestOperationWithRequest(wantsJSON, nullptr, nullptr)));
    EXPECT_TRUE(std::dynamic_pointer_cast<JSONRequestOperation>(
        client->HTTPRequestOperationWithRequest(client->requestWithMethod("GET", "items.json", Value()), nullptr, nullptr)));

    NSURLRequest wantsHTML = client->requestWithMethod("GET", "items", Value());
    wantsHTML.setValue("text/html", "Accept");
    EXPECT_FALSE(std::dynamic_pointer_cast<JSONRequestOperation>(client->HTTPRequestOperationWithRequest(wantsHTML, nullptr, nullptr)));
}

TEST(HTTPClient, QueuedCallsAndBatchesReportOnTheMainQueue) {
    FakeBridge bridge;
    auto client = clientFor(bridge.baseURL());
    client->setParameterEncoding(JSONParameterEncoding);
    client->registerHTTPOperationClass(HTTPOperationClass::of<JSONRequestOperation>("JSONRequestOperation"));

    std::vector<NSURLRequest> requests;
    for (int i = 0; i < 5; ++i) {
        NSURLRequest request = client->requestWithMethod("POST", "api/Bridge", Value::fromJSON(logOnCall));
        request.setValue("application/json", "Accept");
        requests.push_back(request);
    }
    std::vector<std::size_t> progress;
    std::vector<HTTPRequestOperationPtr> finished;
    bool done = false;
    client->enqueueBatchOfHTTPRequestOperationsWithRequests(
        requests, [&](std::size_t count, std::size_t total) { progress.push_back(count * 10 + total); },
        [&](const std::vector<HTTPRequestOperationPtr>& operations) {
            EXPECT_TRUE(DispatchQueue::isMainThread());
            finished = operations;
            done = true;
        });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(progress, (std::vector<std::size_t>{15, 25, 35, 45, 55}));
    ASSERT_EQ(finished.size(), 5u);
    for (const auto& operation : finished) {
        ASSERT_TRUE(std::dynamic_pointer_cast<JSONRequestOperation>(operation));
        EXPECT_EQ(std::static_pointer_cast<JSONRequestOperation>(operation)->responseJSON()["Success"], Value(true));
    }

    Value received;
    client->postPath("api/Bridge", Value::fromJSON(logOnCall), [&](const HTTPRequestOperationPtr&, const Value& object) { received = object; },
                     nullptr);
    ASSERT_TRUE(runUntil([&] { return !received.isNil(); }));
    // No Accept header: a plain HTTP operation, handing over the bytes.
    ASSERT_TRUE(received.isBytes());
    EXPECT_EQ(Value::fromJSON(std::string(received.asBytes().begin(), received.asBytes().end()))["Success"], Value(true));
}

TEST(HTTPClient, CancelsQueuedCallsByMethodAndPath) {
    FakeBridge bridge;
    bridge.setOverride(FakeBridge::Override{.held = true});
    auto client = clientFor(bridge.baseURL());
    std::optional<NSError> postError;
    bool otherDone = false;
    client->postPath("api/Bridge", Value(), nullptr, [&](const HTTPRequestOperationPtr&, const NSError& error) { postError = error; });
    client->postPath("api/BridgeMatrix", Value(), nullptr, [&](const HTTPRequestOperationPtr&, const NSError&) { otherDone = true; });
    ASSERT_TRUE(runUntil([&] { return bridge.requestCount() == 2; }));
    client->cancelAllHTTPOperationsWithMethod("GET", "api/Bridge");  // another method: left alone
    client->cancelAllHTTPOperationsWithMethod("POST", "api/Bridge");
    ASSERT_TRUE(runUntil([&] { return postError.has_value(); }));
    EXPECT_EQ(postError->code(), -999);
    EXPECT_FALSE(otherDone);
    // Its callback refers to this frame: let it end here.
    client->operationQueue()->cancelAllOperations();
    ASSERT_TRUE(runUntil([&] { return otherDone; }));
}

TEST(HTTPClient, ReachabilityFollowsTheInterfacesAndTheTestSwitch) {
    auto client = clientFor("http://127.0.0.1:1/api/Bridge");
    std::vector<NetworkReachabilityStatus> statuses;
    client->setReachabilityStatusChangeBlock([&](NetworkReachabilityStatus status) { statuses.push_back(status); });
    EXPECT_EQ(client->networkReachabilityStatus(), NetworkReachabilityStatusUnknown);
    // A numeric host: worked out once, at once.
    ASSERT_TRUE(runUntil([&] { return client->networkReachabilityStatus() != NetworkReachabilityStatusUnknown; }));

    int notifications = 0;
    Value notified;
    const auto token = NSNotificationCenter::defaultCenter().addObserverForName(
        NetworkingReachabilityDidChangeNotification, nullptr, [&](const NSNotification& notification) {
            ++notifications;
            notified = notification.userInfo.get(NetClientReachabilityNotificationStatusItem);
        });
    SCNetworkReachability::setFlagsForTesting(0);
    ASSERT_TRUE(runUntil([&] { return notifications == 1; }));
    EXPECT_EQ(client->networkReachabilityStatus(), NetworkReachabilityStatusNotReachable);
    EXPECT_EQ(notified, Value(0));
    SCNetworkReachability::setFlagsForTesting(kSCNetworkReachabilityFlagsReachable);
    ASSERT_TRUE(runUntil([&] { return notifications == 2; }));
    EXPECT_EQ(client->networkReachabilityStatus(), NetworkReachabilityStatusReachableViaWiFi);
    EXPECT_EQ(statuses.back(), NetworkReachabilityStatusReachableViaWiFi);

    client->stopMonitoringNetworkReachability();
    SCNetworkReachability::setFlagsForTesting(0);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(notifications, 2);
    SCNetworkReachability::setFlagsForTesting(std::nullopt);
    NSNotificationCenter::defaultCenter().removeObserver(token);
}

TEST(HTTPClient, AnArchivedClientDecodesWithItsURLEncodingsClassesAndHeaders) {
    auto client = clientFor("http://host:8080/api/Bridge");
    client->setStringEncoding(NSISOLatin1StringEncoding);
    client->setParameterEncoding(JSONParameterEncoding);
    client->registerHTTPOperationClass(HTTPOperationClass::of<JSONRequestOperation>("JSONRequestOperation"));
    client->registerHTTPOperationClass(HTTPOperationClass::of<ImageRequestOperation>("ImageRequestOperation"));
    client->setDefaultHeader("X-Bridge", "7");
    client->setAuthorizationHeaderWithToken("abc");

    NSCoder archive;
    client->encodeWithCoder(archive);
    EXPECT_EQ(archive.archive().keys(), (std::vector<std::string>{"baseURL", "stringEncoding", "parameterEncoding",
                                                                  "registeredHTTPOperationClassNames", "defaultHeaders"}));
    EXPECT_EQ(archive.decodeObjectForKey("registeredHTTPOperationClassNames"),
              Value(Array{"ImageRequestOperation", "JSONRequestOperation"}));
    const HTTPClientPtr decoded = HTTPClient::initWithCoder(archive);
    ASSERT_TRUE(decoded);
    EXPECT_NE(decoded, client);
    EXPECT_EQ(decoded->baseURL().absoluteString(), "http://host:8080/api/Bridge/");
    EXPECT_EQ(decoded->stringEncoding(), NSISOLatin1StringEncoding);
    EXPECT_EQ(decoded->parameterEncoding(), JSONParameterEncoding);
    EXPECT_EQ(decoded->registeredHTTPOperationClassNames(), client->registeredHTTPOperationClassNames());
    EXPECT_EQ(decoded->defaultHeaders(), client->defaultHeaders());

    // The classes are the ones of those names again: requests choose them as before.
    NSURLRequest image = decoded->requestWithMethod("GET", "logo.png", Value());
    EXPECT_TRUE(std::dynamic_pointer_cast<ImageRequestOperation>(decoded->HTTPRequestOperationWithRequest(image, nullptr, nullptr)));
    NSURLRequest json = decoded->requestWithMethod("GET", "items.json", Value());
    EXPECT_TRUE(std::dynamic_pointer_cast<JSONRequestOperation>(decoded->HTTPRequestOperationWithRequest(json, nullptr, nullptr)));
    // And the body as before: JSON in Latin-1's name.
    NSURLRequest post = decoded->requestWithMethod("POST", "x", Value::dictionary({{"a", Value(1)}}));
    EXPECT_EQ(post.valueForHTTPHeaderField("Content-Type"), "application/json; charset=iso-8859-1");
    EXPECT_EQ(textOf(post.HTTPBody()), R"({"a":1})");
}

TEST(HTTPClient, ArchivesFromElsewhereDecodeAsFarAsTheyCan) {
    // A class name this program does not have stays in the list and is never chosen.
    NSCoder archive(Dictionary{{"baseURL", Value("http://host/")},
                               {"registeredHTTPOperationClassNames", Value(Array{"JSONRequestOperation", "SOAPRequestOperation", 7})},
                               {"defaultHeaders", Value::dictionary({{"Accept", Value("text/xml")}, {"Bad", Value(3)}})}});
    const HTTPClientPtr decoded = HTTPClient::initWithCoder(archive);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->registeredHTTPOperationClassNames(), (std::vector<std::string>{"JSONRequestOperation", "SOAPRequestOperation"}));
    EXPECT_EQ(decoded->defaultHeaders(), (HTTPHeaderFields{{"Accept", "text/xml"}}));
    // Encodings not archived keep the defaults.
    EXPECT_EQ(decoded->stringEncoding(), NSUTF8StringEncoding);
    EXPECT_EQ(decoded->parameterEncoding(), FormURLParameterEncoding);
    NSURLRequest plain = decoded->requestWithMethod("GET", "page", Value());
    plain.setValue("text/html", "Accept");
    const auto operation = decoded->HTTPRequestOperationWithRequest(plain, nullptr, nullptr);
    EXPECT_FALSE(std::dynamic_pointer_cast<JSONRequestOperation>(operation));
    EXPECT_TRUE(operation);

    // No base URL: no client, as none can be made without one.
    EXPECT_FALSE(HTTPClient::initWithCoder(NSCoder()));
    EXPECT_FALSE(HTTPClient::initWithCoder(NSCoder(Dictionary{{"baseURL", Value("no url at all")}})));
    EXPECT_FALSE(HTTPClient::initWithCoder(NSCoder(Dictionary{{"baseURL", Value(42)}})));
}

TEST(HTTPClient, ACopyHasItsOwnClassListAndHeaders) {
    auto client = clientFor("http://host:8080/api/Bridge");
    client->setStringEncoding(NSISOLatin1StringEncoding);
    client->setParameterEncoding(PropertyListParameterEncoding);
    client->registerHTTPOperationClass(HTTPOperationClass::of<JSONRequestOperation>("JSONRequestOperation"));
    client->setDefaultHeader("X-Bridge", "7");
    int statusCalls = 0;
    client->setReachabilityStatusChangeBlock([&](NetworkReachabilityStatus) { ++statusCalls; });
    client->setDefaultCredential(NSURLCredential::credentialWithUser("admin", "secret"));

    const HTTPClientPtr copy = client->copy();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, client);
    EXPECT_EQ(copy->baseURL(), client->baseURL());
    EXPECT_EQ(copy->stringEncoding(), NSISOLatin1StringEncoding);
    EXPECT_EQ(copy->parameterEncoding(), PropertyListParameterEncoding);
    EXPECT_EQ(copy->registeredHTTPOperationClassNames(), std::vector<std::string>{"JSONRequestOperation"});
    EXPECT_EQ(copy->defaultValueForHeader("X-Bridge"), "7");
    EXPECT_NE(copy->operationQueue(), client->operationQueue());
    EXPECT_FALSE(copy->defaultCredential());

    // Changing the copy leaves the original as it was.
    copy->setDefaultHeader("X-Bridge", std::nullopt);
    copy->unregisterHTTPOperationClass("JSONRequestOperation");
    EXPECT_EQ(client->defaultValueForHeader("X-Bridge"), "7");
    EXPECT_EQ(client->registeredHTTPOperationClassNames(), std::vector<std::string>{"JSONRequestOperation"});

    // The same status block: a host given as an address is judged at once, for each.
    auto numeric = clientFor("http://127.0.0.1:8080/");
    int numericCalls = 0;
    numeric->setReachabilityStatusChangeBlock([&](NetworkReachabilityStatus) { ++numericCalls; });
    const auto copied = numeric->copy();
    ASSERT_TRUE(runUntil([&] { return numericCalls == 2; }));
    EXPECT_EQ(copied->networkReachabilityStatus(), numeric->networkReachabilityStatus());
}

TEST(HTTPClient, TheDefaultCredentialAnswersTheServersPasswordChallenge) {
    FakeBridge bridge;
    bridge.setOverride(FakeBridge::Override{.status = 401, .headers = {{"WWW-Authenticate", R"(Basic realm="Bridge")"}}, .times = 1});
    auto client = clientFor(bridge.baseURL());
    client->setParameterEncoding(JSONParameterEncoding);
    EXPECT_FALSE(client->defaultCredential());
    client->setDefaultCredential(NSURLCredential::credentialWithUser("admin", "secret"));
    ASSERT_TRUE(client->defaultCredential());
    EXPECT_EQ(client->defaultCredential()->user, "admin");

    bool succeeded = false;
    std::optional<NSError> failure;
    client->postPath("/api/Bridge", Value::dictionary({{"Type", Value("x")}}),
                     [&](const HTTPRequestOperationPtr&, const Value&) { succeeded = true; },
                     [&](const HTTPRequestOperationPtr&, const NSError& error) { failure = error; });
    ASSERT_TRUE(runUntil([&] { return succeeded || failure; }));
    ASSERT_TRUE(succeeded) << failure->description();
    const auto requests = bridge.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].header("Authorization"));
    EXPECT_EQ(requests[1].header("Authorization"), "Basic YWRtaW46c2VjcmV0");
}

}  // namespace
