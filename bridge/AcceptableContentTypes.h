#pragma once

// A response operation class's acceptable media types: fixed at first use, widened by
// addAcceptableContentTypes, read from any thread. Also the class's answer to whether it can
// process a request: a path extension of its own, or an Accept header naming one of its types.

#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/net/NSURLRequest.h"

class AcceptableContentTypes {
public:
    AcceptableContentTypes(std::set<std::string> types, std::set<std::string> pathExtensions)
        : types_(std::move(types)), pathExtensions_(std::move(pathExtensions)) {}

    std::set<std::string> types() const;
    void add(const std::set<std::string>& types);
    bool canProcessRequest(const NSURLRequest& request) const;

private:
    mutable std::mutex mutex_;  // guards types_: added to from any queue, read by operations on the network thread
    std::set<std::string> types_;
    const std::set<std::string> pathExtensions_;
};
