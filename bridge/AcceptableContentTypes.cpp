#include "bridge/AcceptableContentTypes.h"

#include "bridge/HTTPRequestOperation.h"

std::set<std::string> AcceptableContentTypes::types() const {
    std::lock_guard lock(mutex_);
    return types_;
}

void AcceptableContentTypes::add(const std::set<std::string>& types) {
    std::lock_guard lock(mutex_);
    types_.insert(types.begin(), types.end());
}

bool AcceptableContentTypes::canProcessRequest(const NSURLRequest& request) const {
    if (pathExtensions_.count(request.URL().pathExtension())) return true;
    const auto accepted = parseMediaTypeList(request.valueForHTTPHeaderField("Accept"));
    if (!accepted) return false;
    const auto own = types();
    for (const auto& type : *accepted)
        if (own.count(type)) return true;
    return false;
}
