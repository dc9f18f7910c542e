#pragma once

// One action of a module's screen sent to the bridge: a single asynchronous call with the
// per-server token first and tag 0. An action needs nothing of its reply but Success: the
// change was made, and what the bridge said of it is read with replySentence. The delegate
// (the screen, or whoever reports the call's failure) hears its start and end; the block runs
// only for a reply with Success, and only while its owner lives: a screen that has gone drops
// the reply. A reply without Success was shown by the bridge caller already.

#include <functional>
#include <memory>
#include <string>

#include "bridge/BridgeCaller.h"

class ActionCall {
public:
    ActionCall() = delete;

    template <class Owner>
    using SuccessBlock = std::function<void(Owner& owner, const SingleResponse& reply)>;

    template <class Owner>
    static void send(const std::string& type, const std::string& method, MutableArray parameters,
                     std::weak_ptr<BridgeCallerProtocol> delegate, const std::shared_ptr<Owner>& owner,
                     SuccessBlock<Owner> onSuccess) {
        std::weak_ptr<Owner> weakOwner = owner;
        BridgeCaller::InvokeAppSingle(
            type, method, std::move(parameters), ReplyNeed::nothing(), std::move(delegate),
            [weakOwner, onSuccess = std::move(onSuccess)](const BridgeResponsePtr& response) {
                auto strong = weakOwner.lock();
                const SingleResponsePtr& reply = response ? response->singleResponse : nullptr;
                if (strong && reply && reply->Success && onSuccess) onSuccess(*strong, *reply);
            },
            Value(0));
    }
};
