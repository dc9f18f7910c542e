#pragma once

// An error as a value: domain, code and user info. The user info's
// NSLocalizedDescriptionKey holds the text a person reads.

#include <cstdint>
#include <string>

#include "platform/foundation/Value.h"

inline constexpr const char* NSLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* NSLocalizedFailureReasonErrorKey = "NSLocalizedFailureReason";
inline constexpr const char* NSUnderlyingErrorKey = "NSUnderlyingError";
inline constexpr const char* NSFilePathErrorKey = "NSFilePath";
inline constexpr const char* NSURLErrorFailingURLStringErrorKey = "NSErrorFailingURLStringKey";

class NSError {
public:
    NSError() = default;
    NSError(std::string domain, std::int64_t code, Dictionary userInfo = {});
    // Shorthand for the common case: a domain, a code and the localized description.
    static NSError withDescription(std::string domain, std::int64_t code, std::string description);

    const std::string& domain() const { return domain_; }
    std::int64_t code() const { return code_; }
    const Dictionary& userInfo() const { return userInfo_; }
    Dictionary& mutableUserInfo() { return userInfo_; }

    // The user info's description, else the platform's generic sentence.
    std::string localizedDescription() const;
    // "Error Domain=<domain> Code=<code> \"<description>\" UserInfo={...}"
    std::string description() const;

    friend bool operator==(const NSError& a, const NSError& b) {
        return a.domain_ == b.domain_ && a.code_ == b.code_ && a.userInfo_ == b.userInfo_;
    }

private:
    std::string domain_;
    std::int64_t code_ = 0;
    Dictionary userInfo_;
};
