#pragma once

// Whether a host can be reached, as far as this machine can tell: a stand-in for the
// platform's reachability service. A host counts as reachable when some network interface
// other than loopback is up; there is no cellular network. Tests force an answer with
// setFlagsForTesting, which also tells every scheduled handle of the change.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class SCNetworkReachability;
using SCNetworkReachabilityPtr = std::shared_ptr<SCNetworkReachability>;

using SCNetworkReachabilityFlags = std::uint32_t;
inline constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsReachable = 1u << 1;
inline constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsConnectionRequired = 1u << 2;
inline constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsIsWWAN = 1u << 18;

class SCNetworkReachability : public std::enable_shared_from_this<SCNetworkReachability> {
public:
    using Callback = std::function<void(SCNetworkReachabilityFlags flags)>;

    // nullptr for an empty host name.
    static SCNetworkReachabilityPtr createWithName(std::string hostName);
    ~SCNetworkReachability();

    const std::string& hostName() const { return hostName_; }
    SCNetworkReachabilityFlags flags() const;

    void setCallback(Callback callback);
    // Reports changes through the callback on the main queue. A host given by name is reported
    // once when scheduled (the platform's answer after resolving it); a numeric address is not,
    // as the platform gives no callback for one until something changes.
    void scheduleWithMainRunLoop();
    void unscheduleFromMainRunLoop();

    // Forces the flags of every handle; std::nullopt goes back to the interfaces.
    static void setFlagsForTesting(std::optional<SCNetworkReachabilityFlags> flags);

private:
    explicit SCNetworkReachability(std::string hostName) : hostName_(std::move(hostName)) {}
    void report();

    std::string hostName_;
    Callback callback_;  // set and called on the main thread
};
