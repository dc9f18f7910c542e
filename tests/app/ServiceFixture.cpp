/*
 * Answers GET requests on any path from a listening thread, using the reply last set by answer()
 * and noting the path asked for. The constructor binds the port before it returns, so address() is
 * usable at once.
 */
#include "tests/app/ServiceFixture.h"

#include "tests/support/fakebridge/ListeningThread.h"

struct ServiceFixture::Server {
    httplib::Server http;
};

ServiceFixture::ServiceFixture() : server_(std::make_unique<Server>()) {
    server_->http.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        lastPath_ = request.path;
        ++requests_;
        response.status = status_;
        response.set_content(body_, "application/json");
    });
    // One request a connection: a kept-alive one would hold up stop() for its whole time-out.
    server_->http.set_keep_alive_max_count(1);
    // The system picks a free port, so fixtures running side by side do not collide.
    port_ = server_->http.bind_to_any_port("127.0.0.1");
    thread_ = listenOnThreadOfItsOwn(server_->http, 8);
}

ServiceFixture::~ServiceFixture() {
    // Stopping ends the listening loop; without it join would wait forever.
    server_->http.stop();
    thread_.join();
}

std::string ServiceFixture::address() const { return "http://127.0.0.1:" + std::to_string(port_); }

void ServiceFixture::answer(int status, std::string body) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
}

std::string ServiceFixture::lastPath() const {
    std::lock_guard lock(mutex_);
    return lastPath_;
}
