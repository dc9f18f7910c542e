/*
 * Defines getaddrinfo and freeaddrinfo inside the test program, so that lookups made there can be
 * answered without the system. A name ending in ".test" gets a list built by hand, whose nodes are
 * remembered in a set; other names go on to the next definition that dlsym finds. When a list is
 * freed, the set tells which kind it is, because the two must be released differently. One mutex
 * guards the set, the count of freed answers and the flag that lets slow lookups go.
 */
#include "tests/webserver/socket/FakeResolver.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>

#include "tests/support/TimeLimits.h"

namespace {

std::mutex mutex;  // guards everything below: lookups run on the sockets' resolving threads, the test releases and counts
std::condition_variable released;
bool slowLookupsReleased = false;
int finished = 0;
std::set<const addrinfo*> ours;

using GetAddrInfo = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
using FreeAddrInfo = void (*)(addrinfo*);

// A null node has length 0 and so goes to the system, as does "test", which lacks the dot.
bool isTestName(const char* node) {
    const std::size_t length = node ? std::strlen(node) : 0;
    return length >= 5 && std::strcmp(node + length - 5, ".test") == 0;
}

addrinfo* entry(const std::string& address, const char* service) {
    const std::uint16_t port = htons(std::uint16_t(service ? std::atoi(service) : 0));
    // One block holds the node and, right behind it, room for the larger address type, so a single
    // free releases both. The zeroes from calloc leave ai_next null, which ends the list.
    auto* made = static_cast<addrinfo*>(std::calloc(1, sizeof(addrinfo) + sizeof(sockaddr_in6)));
    auto* storage = reinterpret_cast<std::uint8_t*>(made + 1);
    made->ai_socktype = SOCK_STREAM;
    made->ai_protocol = IPPROTO_TCP;
    made->ai_addr = reinterpret_cast<sockaddr*>(storage);
    if (address.find(':') != std::string::npos) {
        auto* address6 = reinterpret_cast<sockaddr_in6*>(storage);
        address6->sin6_family = AF_INET6;
        address6->sin6_port = port;
        inet_pton(AF_INET6, address.c_str(), &address6->sin6_addr);
        made->ai_family = AF_INET6;
        made->ai_addrlen = sizeof(sockaddr_in6);
    } else {
        auto* address4 = reinterpret_cast<sockaddr_in*>(storage);
        address4->sin_family = AF_INET;
        address4->sin_port = port;
        inet_pton(AF_INET, address.c_str(), &address4->sin_addr);
        made->ai_family = AF_INET;
        made->ai_addrlen = sizeof(sockaddr_in);
    }
    return made;
}

int answer(const std::string& name, const char* service, addrinfo** result) {
    std::vector<std::string> addresses;
    if (name == "both.test") {
        addresses = {"::1", "127.0.0.1"};
    } else if (name == "v4only.test") {
        addresses = {"127.0.0.1"};
    } else if (name == "v6only.test") {
        addresses = {"::1"};
    } else if (name == "slow.test") {
        std::unique_lock lock(mutex);
        // The wait gives up the mutex, so other lookups and the release can go on meanwhile. The
        // predicate also covers a release that came before the wait.
        released.wait_for(lock, std::chrono::duration<double>(scaledSeconds(10)), [] { return slowLookupsReleased; });
        addresses = {"127.0.0.1"};
    } else {
        return EAI_NONAME;
    }
    addrinfo* first = nullptr;
    addrinfo** next = &first;
    // The slow branch's lock ended with its block; std::mutex can't be locked twice by one thread.
    std::lock_guard lock(mutex);
    for (const std::string& address : addresses) {
        *next = entry(address, service);
        ours.insert(*next);
        next = &(*next)->ai_next;
    }
    *result = first;
    return 0;
}

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
    if (!isTestName(node)) {
        // RTLD_NEXT looks past this definition; a plain call by name would come back here without
        // end.
        static const auto system = reinterpret_cast<GetAddrInfo>(dlsym(RTLD_NEXT, "getaddrinfo"));
        return system(node, service, hints, result);
    }
    return answer(node, service, result);
}

extern "C" void freeaddrinfo(addrinfo* list) noexcept {
    {
        std::lock_guard lock(mutex);
        if (list && ours.count(list)) {
            for (addrinfo* next; list; list = next) {
                next = list->ai_next;
                ours.erase(list);
                std::free(list);
            }
            // Counts once per list, not per node: freeing the two nodes of "both.test" adds one.
            ++finished;
            return;
        }
    }
    static const auto system = reinterpret_cast<FreeAddrInfo>(dlsym(RTLD_NEXT, "freeaddrinfo"));
    system(list);
}

namespace FakeResolver {

void releaseSlowLookups() {
    {
        std::lock_guard lock(mutex);
        slowLookupsReleased = true;
    }
    released.notify_all();
}

void holdSlowLookups() {
    std::lock_guard lock(mutex);
    slowLookupsReleased = false;
}

int finishedLookups() {
    std::lock_guard lock(mutex);
    return finished;
}

}  // namespace FakeResolver
