#pragma once

// The one thread of the process on which every URL connection is created, started, called
// back, cancelled and finished. It runs its own run loop (RunLoop::current() there) for work
// posted from other threads, and libcurl's multi interface for the transfers; it waits on both
// at once and never spins. Started on first use, it lives as long as the process; when the
// process ends (ProcessEnd.h) it stops between two turns: no connection hears anything more,
// and what is in flight is left where it is.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/dispatch/ProcessEnd.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/net/TransferSockets.h"

class NSURLConnection;

class NetworkThread {
public:
    static NetworkThread& shared();

    // Runs the block on the network thread, in the run-loop modes given, and wakes the thread.
    // Blocks posted from one thread run in the order they were posted. Never waits.
    void perform(std::function<void()> block, std::vector<std::string> modes = {NSRunLoopCommonModes});
    bool isCurrent() const { return std::this_thread::get_id() == id_; }
    std::thread::id threadId() const { return id_; }
    // The sockets of every transfer; network thread only.
    TransferSockets& sockets() { return sockets_; }

    NetworkThread(const NetworkThread&) = delete;
    NetworkThread& operator=(const NetworkThread&) = delete;

private:
    friend class NSURLConnection;

    NetworkThread();
    void run();
    // From the ending thread: the network thread runs no more turns.
    bool stop(ProcessEnd::Deadline deadline);
    void parkIfStopped();
    // Wakes the thread from its wait for transfers, if it waits.
    void wake();
    void runPostedBlocks();
    void serviceTransfers();
    int waitMilliseconds();

    // Network thread only.
    void add(const std::shared_ptr<NSURLConnection>& connection, void* easy);
    void remove(void* easy);

    // Set by the thread once libcurl is loaded; read from any thread to wake it.
    std::atomic<void*> multi_{nullptr};
    RunLoop* runLoop_ = nullptr;
    std::thread::id id_;
    // Network thread only: the connections with a transfer in progress, by their easy handle.
    std::unordered_map<void*, std::shared_ptr<NSURLConnection>> active_;
    TransferSockets sockets_;

    std::mutex stopMutex_;  // guards the two flags below
    std::condition_variable parked_;
    bool stopRequested_ = false;
    bool isParked_ = false;
};
