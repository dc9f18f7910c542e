// Publishing of HTTPServer through the DNS service discovery API. Everything that touches a
// registration runs on one process-wide thread, which also watches each registration's socket
// for the daemon's replies. Without a daemon the registration fails: that is logged and the
// server goes on serving.

#include "webserver/http/HTTPServer.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <dns_sd.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/foundation/NSAssert.h"
#include "webserver/http/HTTPLog.h"

namespace {

// What the publishing thread runs: blocks handed to it, one at a time, and the handler of a
// watched descriptor when it becomes readable. HTTPServer starts the thread on first use; it
// lives with the process.
class BonjourThread {
public:
    static BonjourThread& shared() {
        static BonjourThread* thread = new BonjourThread;
        return *thread;
    }

    void setThread(std::thread::id id) { id_ = id; }
    bool isCurrent() const { return std::this_thread::get_id() == id_.load(); }

    // Runs the block on the thread and waits for it; on the thread itself it runs at once. What
    // the block throws comes out here.
    void perform(const std::function<void()>& block) {
        if (isCurrent()) {
            block();
            return;
        }
        bool done = false;
        std::exception_ptr escaped;
        std::unique_lock lock(mutex_);
        blocks_.push_back([&] {
            try {
                block();
            } catch (...) {
                escaped = std::current_exception();
            }
            std::lock_guard doneLock(mutex_);
            done = true;
            finished_.notify_all();
        });
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wakeFD_, &one, sizeof one);
        finished_.wait(lock, [&] { return done; });
        lock.unlock();
        if (escaped) std::rethrow_exception(escaped);
    }

    // On the thread only.
    void watch(int fd, std::function<void()> onReadable) { watched_.emplace_back(fd, std::move(onReadable)); }
    void unwatch(int fd) {
        std::erase_if(watched_, [fd](const auto& entry) { return entry.first == fd; });
    }

    // The thread's loop; never returns.
    void run() {
        while (true) {
            std::vector<pollfd> fds{{wakeFD_, POLLIN, 0}};
            for (const auto& entry : watched_) fds.push_back({entry.first, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), -1) < 0) continue;
            if (fds[0].revents) {
                std::uint64_t count;
                [[maybe_unused]] auto read = ::read(wakeFD_, &count, sizeof count);
            }
            std::deque<std::function<void()>> blocks;
            {
                std::lock_guard lock(mutex_);
                blocks.swap(blocks_);
            }
            for (auto& block : blocks) block();
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!fds[i].revents) continue;
                // A block above may have stopped watching it.
                for (const auto& entry : watched_) {
                    if (entry.first == fds[i].fd) {
                        auto handler = entry.second;
                        handler();
                        break;
                    }
                }
            }
        }
    }

private:
    BonjourThread() : wakeFD_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    std::mutex mutex_;  // guards blocks_ and the done flags: callers on servers' queues hand blocks to this thread
    std::condition_variable finished_;
    std::deque<std::function<void()>> blocks_;
    const int wakeFD_;
    std::atomic<std::thread::id> id_;  // set once the thread is started; read from any thread
    // The publishing thread's own.
    std::vector<std::pair<int, std::function<void()>>> watched_;
};

// Without the trailing dot, which the daemon's names do not take.
std::string withoutTrailingDot(std::string text) {
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

Bytes txtRecordData(const std::optional<Dictionary>& dictionary) {
    if (!dictionary) return {};
    TXTRecordRef record;
    TXTRecordCreate(&record, 0, nullptr);
    for (const auto& [key, value] : *dictionary) {
        if (value.isBytes()) {
            const Bytes& bytes = value.asBytes();
            if (bytes.size() <= 255) TXTRecordSetValue(&record, key.c_str(), std::uint8_t(bytes.size()), bytes.data());
        } else {
            const std::string text = value.description();
            if (text.size() <= 255) TXTRecordSetValue(&record, key.c_str(), std::uint8_t(text.size()), text.data());
        }
    }
    const auto* start = static_cast<const std::uint8_t*>(TXTRecordGetBytesPtr(&record));
    Bytes data(start, start + TXTRecordGetLength(&record));
    TXTRecordDeallocate(&record);
    return data;
}

Dictionary errorDictionary(DNSServiceErrorType error) {
    return Dictionary{{"NSNetServicesErrorCode", Value(std::int64_t(error))}, {"NSNetServicesErrorDomain", Value(10)}};
}

}  // namespace

// One registration. Its fields belong to the publishing thread.
struct HTTPServer::NetService {
    DNSServiceRef ref = nullptr;
    std::string domain;
    std::string type;
    std::string name;
    std::optional<std::string> publishedName;

    static void DNSSD_API registered(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType errorCode, const char* name,
                                     const char*, const char*, void* context) {
        auto* service = static_cast<NetService*>(context);
        if (errorCode == kDNSServiceErr_NoError) {
            service->publishedName = name ? std::string(name) : std::string();
            HTTPServer::netServiceDidPublish(*service);
        } else {
            HTTPServer::netServiceDidNotPublish(*service, errorDictionary(errorCode));
        }
    }

    void stop() {
        if (!ref) return;
        BonjourThread::shared().unwatch(DNSServiceRefSockFD(ref));
        DNSServiceRefDeallocate(ref);
        ref = nullptr;
        publishedName.reset();
    }
};

void HTTPServer::startBonjourThreadIfNeeded() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::thread thread(&HTTPServer::bonjourThread);
        BonjourThread::shared().setThread(thread.get_id());
        thread.detach();
    });
}

void HTTPServer::bonjourThread() { BonjourThread::shared().run(); }

void HTTPServer::performBonjourBlock(const std::function<void()>& block) {
    startBonjourThreadIfNeeded();
    BonjourThread::shared().perform([&] { executeBonjourBlock(block); });
}

void HTTPServer::executeBonjourBlock(const std::function<void()>& block) {
    NSAssert(BonjourThread::shared().isCurrent(), "Executed on incorrect thread");
    block();
}

void HTTPServer::netServiceDidPublish(const NetService& sender) {
    HTTPLogInfo("Bonjour Service Published: domain(" + sender.domain + ") type(" + sender.type + ") name(" +
                sender.publishedName.value_or(sender.name) + ")");
}

void HTTPServer::netServiceDidNotPublish(const NetService& sender, const Dictionary& errorDict) {
    HTTPLogWarn("Failed to Publish Service: domain(" + sender.domain + ") type(" + sender.type + ") name(" +
                sender.name + ") - " + Value(errorDict).description());
}

void HTTPServer::publishBonjour() {
    NSAssert(isOnServerQueue() || !asyncSocket_, "Must be on serverQueue");
    if (!type_) return;
    auto service = std::make_shared<NetService>();
    service->domain = domain_;
    service->type = *type_;
    service->name = name_;
    const std::uint16_t port = asyncSocket_->localPort();
    const Bytes txt = txtRecordData(txtRecordDictionary_);
    performBonjourBlock([&] {
        const DNSServiceErrorType error = DNSServiceRegister(
            &service->ref, 0, kDNSServiceInterfaceIndexAny, service->name.c_str(),
            withoutTrailingDot(service->type).c_str(), withoutTrailingDot(service->domain).c_str(), nullptr,
            htons(port), std::uint16_t(txt.size()), txt.empty() ? nullptr : txt.data(), &NetService::registered,
            service.get());
        if (error != kDNSServiceErr_NoError) {
            service->ref = nullptr;
            netServiceDidNotPublish(*service, errorDictionary(error));
            return;
        }
        BonjourThread::shared().watch(DNSServiceRefSockFD(service->ref), [ref = service->ref, weak = std::weak_ptr(service)] {
            const auto alive = weak.lock();
            if (alive && alive->ref == ref && DNSServiceProcessResult(ref) != kDNSServiceErr_NoError) alive->stop();
        });
    });
    netService_ = std::move(service);
}

void HTTPServer::unpublishBonjour() {
    NSAssert(isOnServerQueue() || !asyncSocket_ || weak_from_this().expired(), "Must be on serverQueue");
    if (!netService_) return;
    performBonjourBlock([service = netService_] { service->stop(); });
    netService_.reset();
}

std::optional<std::string> HTTPServer::publishedName() {
    std::optional<std::string> result;
    onServerQueueSync([&] {
        if (!netService_) return;
        performBonjourBlock([&] { result = netService_->publishedName; });
    });
    return result;
}

void HTTPServer::setTXTRecordDictionary(std::optional<Dictionary> dictionary) {
    onServerQueueAsync([this, dictionary = std::move(dictionary)] {
        txtRecordDictionary_ = dictionary;
        if (!netService_) return;
        // An empty record is one empty string.
        Bytes txt = txtRecordData(txtRecordDictionary_);
        if (txt.empty()) txt.push_back(0);
        performBonjourBlock([&, service = netService_] {
            if (service->ref) DNSServiceUpdateRecord(service->ref, nullptr, 0, std::uint16_t(txt.size()), txt.data(), 0);
        });
    });
}
