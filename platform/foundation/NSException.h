/*
 * Holds what a handler needs to know about a failure by value, so it can tell failures apart by
 * name() and print the reason through what().
 */
#pragma once

// The platform's exception: a name, a reason and user info, thrown as a C++ exception.

#include <exception>
#include <string>

#include "platform/foundation/Value.h"

inline constexpr const char* NSGenericException = "NSGenericException";
inline constexpr const char* NSRangeException = "NSRangeException";
inline constexpr const char* NSInvalidArgumentException = "NSInvalidArgumentException";
inline constexpr const char* NSInternalInconsistencyException = "NSInternalInconsistencyException";
// The text differs from the constant's name, so compare with the constant and not with a retyped
// string.
inline constexpr const char* NSUndefinedKeyException = "NSUnknownKeyException";

class NSException : public std::exception {
public:
    NSException(std::string name, std::string reason, Dictionary userInfo = {});

    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }
    const Dictionary& userInfo() const { return userInfo_; }
    // The pointer belongs to reason_ and lasts as long as this exception object.
    const char* what() const noexcept override { return reason_.c_str(); }

    // The attribute lets a function with a result end in raise without a return.
    [[noreturn]] static void raise(std::string name, std::string reason, Dictionary userInfo = {});

private:
    std::string name_;
    std::string reason_;
    Dictionary userInfo_;
};
