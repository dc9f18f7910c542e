#pragma once

// Errors of URL loading, in the platform's URL error domain with its codes. Each carries the
// failing URL in its user info and an English description.

#include <string>

#include "platform/foundation/NSError.h"

inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* NSURLErrorFailingURLErrorKey = "NSErrorFailingURLKey";

enum : long {
    NSURLErrorUnknown = -1,
    NSURLErrorCancelled = -999,
    NSURLErrorBadURL = -1000,
    NSURLErrorTimedOut = -1001,
    NSURLErrorUnsupportedURL = -1002,
    NSURLErrorCannotFindHost = -1003,
    NSURLErrorCannotConnectToHost = -1004,
    NSURLErrorNetworkConnectionLost = -1005,
    NSURLErrorHTTPTooManyRedirects = -1007,
    NSURLErrorNotConnectedToInternet = -1009,
    NSURLErrorBadServerResponse = -1011,
    NSURLErrorCannotDecodeContentData = -1016,
    NSURLErrorCannotParseResponse = -1017,
    NSURLErrorRequestBodyStreamExhausted = -1021,
    NSURLErrorFileDoesNotExist = -1100,
    NSURLErrorDataLengthExceedsMaximum = -1103,
    NSURLErrorSecureConnectionFailed = -1200,
    NSURLErrorServerCertificateUntrusted = -1202,
    NSURLErrorCannotWriteToFile = -3003,
};

// An error of the domain with the code's English description (naming the host where the
// platform's does) and the failing URL under NSURLErrorFailingURLErrorKey and
// NSURLErrorFailingURLStringErrorKey; `detail`, when given, is kept as the failure reason.
NSError NSURLErrorWithCode(long code, const std::string& failingURL, const std::string& detail = "");
