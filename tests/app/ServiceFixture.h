#pragma once

// The maker's web service for tests: a local HTTP server that answers the help-video list with
// a status and body the test chooses, and counts the requests.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class ServiceFixture {
public:
    ServiceFixture();
    ~ServiceFixture();
    ServiceFixture(const ServiceFixture&) = delete;
    ServiceFixture& operator=(const ServiceFixture&) = delete;

    // "http://127.0.0.1:<port>".
    std::string address() const;
    void answer(int status, std::string body);
    int requests() const { return requests_; }
    std::string lastPath() const;

private:
    struct Server;
    std::unique_ptr<Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;  // guards the reply and lastPath_: the server's threads answer, the test sets and reads
    int status_ = 200;
    std::string body_ = "[]";
    std::string lastPath_;
    std::atomic<int> requests_{0};
};
