#pragma once

// What a requesting screen hears of its bridge calls, on the main queue: requestStarted as a
// call goes out, requestCompleted after every outcome, also
// for a reply that could not be read: its response then holds neither a reply nor an error
// (the reason was already shown). Both are optional.

#include <memory>

class BridgeRequest;
class BridgeResponse;

class BridgeCallerProtocol {
public:
    virtual ~BridgeCallerProtocol() = default;
    virtual void requestStarted(const std::shared_ptr<BridgeRequest>& request) {}
    virtual void requestCompleted(const std::shared_ptr<BridgeResponse>& response) {}
};
