#include "platform/net/NetworkThread.h"

#include <algorithm>
#include <future>
#include <limits>

#include <curl/curl.h>

#include "platform/dispatch/PendingWork.h"
#include "platform/net/NSURLConnection.h"

namespace {

// How long the thread waits when nothing is due: it is woken for any posted work anyway.
constexpr int longestWaitMilliseconds = 60 * 60 * 1000;

}  // namespace

NetworkThread& NetworkThread::shared() {
    // Never destroyed: connections may be in flight while the process ends.
    static NetworkThread* thread = new NetworkThread();
    return *thread;
}

NetworkThread::NetworkThread() {
    std::promise<void> ready;
    auto started = ready.get_future();
    std::thread([this, &ready] {
        runLoop_ = &RunLoop::current();
        id_ = std::this_thread::get_id();
        ready.set_value();
        // libcurl, and the many libraries it brings, load here (CURLLibrary.h), while the thread
        // that asked for the first connection goes on. Work posted meanwhile waits in the run
        // loop, whose blocks run before the first wait.
        curl_global_init(CURL_GLOBAL_DEFAULT);
        CURLM* multi = curl_multi_init();
        // A few connections per host, as the platform keeps: a burst of requests queues instead
        // of opening a socket each.
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
        multi_.store(multi);
        run();
    }).detach();
    started.wait();
    ProcessEnd::addStop([this](ProcessEnd::Deadline deadline) { return stop(deadline); });
}

void NetworkThread::wake() {
    // Before the thread has its multi handle, it has not waited yet: it runs what was posted
    // before it first does.
    if (void* multi = multi_.load()) curl_multi_wakeup(multi);
}

bool NetworkThread::stop(ProcessEnd::Deadline deadline) {
    if (isCurrent()) return true;
    std::unique_lock lock(stopMutex_);
    stopRequested_ = true;
    wake();
    return parked_.wait_until(lock, deadline, [this] { return isParked_; });
}

void NetworkThread::parkIfStopped() {
    std::unique_lock lock(stopMutex_);
    if (!stopRequested_) return;
    isParked_ = true;
    parked_.notify_all();
    // The connections stay as they are (still reachable from here) until the process is gone.
    parked_.wait(lock, [] { return false; });
}

void NetworkThread::perform(std::function<void()> block, std::vector<std::string> modes) {
    runLoop_->performBlock(std::move(modes), PendingWork::counted(PendingWork::Kind::NetworkThreadBlock, std::move(block)));
    wake();
}

void NetworkThread::add(const std::shared_ptr<NSURLConnection>& connection, void* easy) {
    active_[easy] = connection;
    curl_multi_add_handle(multi_.load(), easy);
}

void NetworkThread::remove(void* easy) {
    curl_multi_remove_handle(multi_.load(), easy);
    active_.erase(easy);
}

void NetworkThread::run() {
    for (;;) {
        parkIfStopped();
        runPostedBlocks();
        serviceTransfers();
        curl_multi_poll(multi_.load(), nullptr, 0, waitMilliseconds(), nullptr);
    }
}

void NetworkThread::runPostedBlocks() {
    // Work may be posted in any mode; each is given its turn.
    for (const auto& mode : runLoop_->allModes()) runLoop_->runMode(mode, 0);
}

void NetworkThread::serviceTransfers() {
    int running = 0;
    curl_multi_perform(multi_.load(), &running);

    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_.load(), &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        const auto found = active_.find(message->easy_handle);
        if (found != active_.end()) found->second->endedWith_ = int(message->data.result);
    }

    // Delegates may cancel or start connections while they are told; work on a snapshot.
    std::vector<std::shared_ptr<NSURLConnection>> connections;
    connections.reserve(active_.size());
    for (const auto& [easy, connection] : active_) connections.push_back(connection);
    const auto now = std::chrono::steady_clock::now();
    for (const auto& connection : connections) {
        if (connection->state_ != NSURLConnection::State::Loading) continue;
        // What the delegate starts carries on a load that counts.
        PendingWork::Scope counting(connection->inFlight_.isHeld());
        connection->deliverEvents();
        if (connection->state_ != NSURLConnection::State::Loading) continue;
        if (connection->endedWith_) {
            connection->transferEnded(*connection->endedWith_);
        } else if (connection->deadline() <= now) {
            connection->timedOut();
        }
    }
}

int NetworkThread::waitMilliseconds() {
    long curlTimeout = -1;
    curl_multi_timeout(multi_.load(), &curlTimeout);
    long wait = curlTimeout < 0 ? longestWaitMilliseconds : std::min<long>(curlTimeout, longestWaitMilliseconds);
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [easy, connection] : active_) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(connection->deadline() - now).count();
        wait = std::min<long>(wait, std::max<long>(left, 0));
    }
    return int(wait);
}
