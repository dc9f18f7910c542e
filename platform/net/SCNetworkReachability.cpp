/*
 * Answers from a process-wide registry that holds the forced flags and weak references to the
 * scheduled handles, under one mutex. flags() prefers the forced value and otherwise looks over
 * the network interfaces. Scheduling a named host, or forcing flags, leads to report(), which
 * posts to the main queue and checks there that the handle is still scheduled, so one unscheduled
 * meanwhile hears nothing.
 */
#include "platform/net/SCNetworkReachability.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/net/NSURL.h"

namespace {

struct ReachabilityRegistry {
    std::mutex mutex;  // guards both members
    std::optional<SCNetworkReachabilityFlags> forced;
    std::vector<std::weak_ptr<SCNetworkReachability>> scheduled;
};

ReachabilityRegistry& reachabilityRegistry() {
    // Never destroyed, so a handle used while the process ends still finds a live mutex.
    static ReachabilityRegistry* shared = new ReachabilityRegistry();
    return *shared;
}

bool someInterfaceIsUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* entry = list; entry && !up; entry = entry->ifa_next) {
        // An interface without an address is listed with a null pointer here.
        if (!entry->ifa_addr) continue;
        const int family = entry->ifa_addr->sa_family;
        const unsigned flags = entry->ifa_flags;
        up = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up;
}

}  // namespace

SCNetworkReachabilityPtr SCNetworkReachability::createWithName(std::string hostName) {
    if (hostName.empty()) return nullptr;
    return SCNetworkReachabilityPtr(new SCNetworkReachability(std::move(hostName)));
}

SCNetworkReachability::~SCNetworkReachability() = default;

SCNetworkReachabilityFlags SCNetworkReachability::flags() const {
    {
        std::lock_guard lock(reachabilityRegistry().mutex);
        if (reachabilityRegistry().forced) return *reachabilityRegistry().forced;
    }
    return someInterfaceIsUp() ? kSCNetworkReachabilityFlagsReachable : 0;
}

void SCNetworkReachability::setCallback(Callback callback) { callback_ = std::move(callback); }

void SCNetworkReachability::scheduleWithMainRunLoop() {
    {
        std::lock_guard lock(reachabilityRegistry().mutex);
        auto& scheduled = reachabilityRegistry().scheduled;
        // Handles that died without unscheduling are swept out here. Scheduling twice lists a
        // handle twice; unscheduling drops both entries.
        scheduled.erase(std::remove_if(scheduled.begin(), scheduled.end(), [](const auto& weak) { return weak.expired(); }),
                        scheduled.end());
        scheduled.push_back(weak_from_this());
    }
    const auto url = NSURL::URLWithString("http://" + hostName_ + "/");
    // A name that gives no URL counts as not numeric, so it is reported.
    const bool numeric = url && url->hostIsNumericAddress();
    if (!numeric) report();
}

void SCNetworkReachability::unscheduleFromMainRunLoop() {
    std::lock_guard lock(reachabilityRegistry().mutex);
    auto& scheduled = reachabilityRegistry().scheduled;
    scheduled.erase(std::remove_if(scheduled.begin(), scheduled.end(),
                                   [this](const auto& weak) {
                                       auto strong = weak.lock();
                                       return !strong || strong.get() == this;
                                   }),
                    scheduled.end());
}

void SCNetworkReachability::report() {
    DispatchQueue::main()->asyncFor(weak_from_this(), [](SCNetworkReachability& self) {
        if (!self.callback_) return;
        // The lock is released before the callback runs: flags() takes the same mutex, which is
        // not recursive, and the callback may schedule or unschedule.
        bool stillScheduled;
        {
            std::lock_guard lock(reachabilityRegistry().mutex);
            const auto& scheduled = reachabilityRegistry().scheduled;
            stillScheduled = std::any_of(scheduled.begin(), scheduled.end(), [&](const auto& w) { return w.lock().get() == &self; });
        }
        if (stillScheduled) self.callback_(self.flags());
    });
}

void SCNetworkReachability::setFlagsForTesting(std::optional<SCNetworkReachabilityFlags> flags) {
    // Strong references gathered under the lock keep the handles alive until each has posted its
    // report.
    std::vector<SCNetworkReachabilityPtr> toTell;
    {
        std::lock_guard lock(reachabilityRegistry().mutex);
        reachabilityRegistry().forced = flags;
        for (const auto& weak : reachabilityRegistry().scheduled)
            if (auto strong = weak.lock()) toTell.push_back(strong);
    }
    for (const auto& handle : toTell) handle->report();
}
