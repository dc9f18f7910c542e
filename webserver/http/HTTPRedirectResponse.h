/*
 * Carries everything in the status and headers: the length is zero and isDone() holds from the
 * start, so a sender that checks either finds no body to read.
 */
#pragma once

// Answers 302 with a "Location" of the given path and no body.

#include <string>

#include "webserver/http/HTTPResponse.h"

class HTTPRedirectResponse : public HTTPResponse {
public:
    explicit HTTPRedirectResponse(std::string path) : redirectPath_(std::move(path)) {}

    std::uint64_t contentLength() override { return 0; }
    std::uint64_t offset() override { return 0; }
    void setOffset(std::uint64_t) override {}
    std::shared_ptr<const Bytes> readDataOfLength(std::uint64_t) override { return nullptr; }
    bool isDone() override { return true; }
    int status() override { return 302; }
    // The path is sent as given, so any escaping belongs to the caller.
    HTTPHeaderList httpHeaders() override { return {{"Location", redirectPath_}}; }

private:
    std::string redirectPath_;
};
