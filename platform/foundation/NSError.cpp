#include "platform/foundation/NSError.h"

NSError::NSError(std::string domain, std::int64_t code, Dictionary userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}

NSError NSError::withDescription(std::string domain, std::int64_t code, std::string description) {
    return NSError(std::move(domain), code, Dictionary{{NSLocalizedDescriptionKey, Value(std::move(description))}});
}

std::string NSError::localizedDescription() const {
    const Value& text = userInfo_.get(NSLocalizedDescriptionKey);
    if (text.isString()) return text.asString();
    return "The operation couldn\u2019t be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
}

std::string NSError::description() const {
    std::string out = "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + localizedDescription() + "\"";
    if (!userInfo_.empty()) {
        out += " UserInfo={";
        bool first = true;
        for (const auto& [key, value] : userInfo_) {
            if (!first) out += ", ";
            first = false;
            out += key + "=" + value.description();
        }
        out += "}";
    }
    return out;
}
