#pragma once

// What a requesting screen hears of its bridge calls: requestStarted before a call goes out
// (on the caller's thread), requestCompleted after every outcome (on the main queue), also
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
