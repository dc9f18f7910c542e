#pragma once

// An error as a value: domain, code and user info. The user info's
// NSLocalizedDescriptionKey holds the text a person reads; where it is missing, the
// platform's own sentence for the domain and code stands in.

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

    // The user info's description; else, as the platform does, "The operation couldn't be
    // completed." with the failure reason after it, or the sentence the domain has for the
    // code, or the generic one naming both.
    std::string localizedDescription() const;
    // Why it failed: the user info's failure reason, else the description of the underlying
    // error (the system's text) unless the platform's sentence for the code says why already;
    // "" when neither is there.
    std::string localizedFailureReason() const;
    // What a person reads: what could not be done and why, as sentences. The description,
    // then the reason when it adds something ("The store could not be migrated. Disk I/O
    // error."), each capitalised and closed with a full stop.
    std::string description() const;
    // For logs and failing tests: "Error Domain=<domain> Code=<code> \"<description>\" UserInfo={...}"
    std::string debugDescription() const;

    // The platform's sentence for a code of its domains (the file and store codes of
    // NSCocoaErrorDomain, naming the file at `path` when one is given; NSPOSIXErrorDomain's
    // system texts; the URL loading codes); "" for a code it has none for.
    static std::string descriptionForCode(const std::string& domain, std::int64_t code, const std::string& path = {});

    friend bool operator==(const NSError& a, const NSError& b) {
        return a.domain_ == b.domain_ && a.code_ == b.code_ && a.userInfo_ == b.userInfo_;
    }

private:
    std::string domain_;
    std::int64_t code_ = 0;
    Dictionary userInfo_;
};
