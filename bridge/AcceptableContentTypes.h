#pragma once

// A response operation class's acceptable media types: fixed at first use, widened by
// addAcceptableContentTypes, read from any thread. Also the class's answer to whether it can
// process a request: a path extension of its own, or an Accept header naming one of its types.

#include <optional>
#include <set>
#include <string>

#include "bridge/AcceptedSet.h"
#include "platform/net/NSURLRequest.h"

class AcceptableContentTypes {
public:
    AcceptableContentTypes(std::set<std::string> types, std::set<std::string> pathExtensions)
        : types_(std::move(types)), pathExtensions_(std::move(pathExtensions)) {}

    std::set<std::string> types() const { return types_.get().value_or(std::set<std::string>()); }
    void add(const std::set<std::string>& types) { types_.widen(types); }
    bool canProcessRequest(const NSURLRequest& request) const;

private:
    AcceptedSet<std::string> types_;
    const std::set<std::string> pathExtensions_;
};
