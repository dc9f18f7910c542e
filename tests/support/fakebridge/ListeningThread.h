#pragma once

#include <cstddef>
#include <future>
#include <memory>
#include <thread>

#include <httplib.h>

// Runs a bound server on a thread of its own, with that many workers, and returns once it
// accepts: a server stopped before it runs would never notice, and its thread never end.
inline std::thread listenOnThreadOfItsOwn(httplib::Server& server, std::size_t workers) {
    auto running = std::make_shared<std::promise<void>>();
    std::future<void> started = running->get_future();
    // The server asks for its workers once it runs.
    server.new_task_queue = [running, workers] {
        running->set_value();
        return new httplib::ThreadPool(workers);
    };
    std::thread thread([&server] { server.listen_after_bind(); });
    started.wait();
    while (!server.is_running()) std::this_thread::yield();  // set just before it asks
    return thread;
}
