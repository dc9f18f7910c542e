#pragma once

// A call whose caller goes on whatever its outcome: a reply, a refusal, a transport failure or
// a reply that could not be read. The requesting screen hears of it as of any call (its busy
// indicator, the error alert), then the block gets the response, on the main queue. Made for
// the lists a form is built from, which it waits for before it is built, and for a download
// whose failure changes what its screen offers.

#include <functional>
#include <memory>
#include <string>

#include "bridge/BridgeCallerProtocol.h"
#include "bridge/BridgeResponse.h"
#include "bridge/ReplyNeed.h"
#include "platform/foundation/Value.h"

class BridgeLookup final : public BridgeCallerProtocol {
public:
    using Outcome = std::function<void(const BridgeResponsePtr& response)>;

    // BridgeCaller::InvokeAppSingle with the server log-on's token; `outcome` runs once.
    static void InvokeAppSingle(const std::string& type, const std::string& method, MutableArray parameters, ReplyNeed need,
                                std::weak_ptr<BridgeCallerProtocol> screen, Value tag, Outcome outcome);

    BridgeLookup(std::weak_ptr<BridgeCallerProtocol> screen, Outcome outcome)
        : screen_(std::move(screen)), outcome_(std::move(outcome)) {}

    void requestStarted(const std::shared_ptr<BridgeRequest>& request) override;
    void requestCompleted(const std::shared_ptr<BridgeResponse>& response) override;

private:
    std::weak_ptr<BridgeCallerProtocol> screen_;
    Outcome outcome_;
};
