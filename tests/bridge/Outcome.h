#pragma once

// What a JSON request operation handed back, gathered on the main queue.

#include <optional>
#include <string>
#include <thread>

#include "bridge/JSONRequestOperation.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Value.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/fakebridge/FakeBridge.h"

struct Outcome {
    bool done = false;
    bool succeeded = false;
    bool onMainThread = false;
    Value JSON;
    std::optional<NSError> error;
    NSHTTPURLResponsePtr response;
};

// A POST of the body to the URL, as the bridge client sends it.
inline NSURLRequest bridgePost(const std::string& url, const std::string& body, double timeout = double(FakeBridge::answerTimeOut())) {
    NSURLRequest request(*NSURL::URLWithString(url), timeout);
    request.setHTTPMethod("POST");
    request.setValue("application/json; charset=utf-8", "Content-Type");
    request.setHTTPBody(Bytes(body.begin(), body.end()));
    return request;
}

inline const std::string tablesCall =
    R"({"Type":"Dornvale.Bridge.MySql.Table, Dornvale.Bridge.MySql","Method":"Execute","Parameters":["t"],"PageSize":10,"Tables":[]})";
inline const std::string logOnCall =
    R"({"Type":"DuzoRiriva.Service.Authentication, DuzoRiriva.Service","Method":"GetToken","Parameters":["admin","5ebe2294ecd0e0f08eab7690d2a6ee69"]})";

// An operation whose outcome lands in `outcome`; not started.
inline JSONRequestOperationPtr operationInto(Outcome& outcome, NSURLRequest request) {
    return JSONRequestOperation::JSONRequestOperationWithRequest(
        std::move(request),
        [&outcome](const NSURLRequest&, const NSHTTPURLResponsePtr& response, const Value& JSON) {
            outcome.done = true;
            outcome.succeeded = true;
            outcome.onMainThread = DispatchQueue::isMainThread();
            outcome.JSON = JSON;
            outcome.response = response;
        },
        [&outcome](const NSURLRequest&, const NSHTTPURLResponsePtr& response, const NSError& error, const Value& JSON) {
            outcome.done = true;
            outcome.onMainThread = DispatchQueue::isMainThread();
            outcome.error = error;
            outcome.JSON = JSON;
            outcome.response = response;
        });
}

// Runs one operation to its end on the main run loop.
inline Outcome run(NSURLRequest request) {
    Outcome outcome;
    auto operation = operationInto(outcome, std::move(request));
    operation->start();
    EXPECT_TRUE(runUntil([&] { return outcome.done; })) << "the operation never completed";
    return outcome;
}
