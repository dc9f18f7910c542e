#include "bridge/BridgeLookup.h"

#include <utility>

#include "bridge/BridgeCaller.h"

void BridgeLookup::InvokeAppSingle(const std::string& type, const std::string& method, MutableArray parameters, ReplyNeed need,
                                   std::weak_ptr<BridgeCallerProtocol> screen, Value tag, Outcome outcome) {
    auto lookup = std::make_shared<BridgeLookup>(std::move(screen), std::move(outcome));
    // The request holds its delegate weakly and its handler strongly: the handler keeps the
    // lookup alive until the outcome is delivered.
    BridgeCaller::InvokeAppSingle(type, method, std::move(parameters), std::move(need), lookup, [lookup](const BridgeResponsePtr&) {},
                                  std::move(tag));
}

void BridgeLookup::requestStarted(const std::shared_ptr<BridgeRequest>& request) {
    if (auto screen = screen_.lock()) screen->requestStarted(request);
}

void BridgeLookup::requestCompleted(const std::shared_ptr<BridgeResponse>& response) {
    if (auto screen = screen_.lock()) screen->requestCompleted(response);
    if (Outcome outcome = std::exchange(outcome_, nullptr)) outcome(response);
}
