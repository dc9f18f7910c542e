#include "platform/net/NSURLProtocol.h"

#include <algorithm>
#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;  // guards classes: registration may come from any thread
    std::vector<NSURLProtocol::Class> classes;  // oldest first
};

Registry& registry() {
    static Registry* instance = new Registry;  // lives for the process
    return *instance;
}

// A client for a protocol made without one: it hears nothing.
class SilentClient : public NSURLProtocolClient {};

}  // namespace

bool NSURLProtocol::registerClass(Class protocolClass) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.classes, [&](const Class& c) { return c.name == protocolClass.name; });
    r.classes.push_back(std::move(protocolClass));
    return true;
}

void NSURLProtocol::unregisterClass(const std::string& name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.classes, [&](const Class& c) { return c.name == name; });
}

std::optional<NSURLProtocol::Class> NSURLProtocol::classForRequest(const NSURLRequest& request) {
    std::vector<Class> classes;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        classes = r.classes;
    }
    // Asked outside the lock: a class may register others while it answers.
    for (auto it = classes.rbegin(); it != classes.rend(); ++it)
        if (it->canInitWithRequest && it->canInitWithRequest(request)) return *it;
    return std::nullopt;
}

NSURLProtocol::NSURLProtocol(NSURLRequest request, std::shared_ptr<NSURLProtocolClient> client)
    : request_(std::move(request)), client_(client ? std::move(client) : std::make_shared<SilentClient>()) {}
