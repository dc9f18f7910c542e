/*
 * Builds the NSError values for URL loading failures. NSURLErrorWithCode parses the failing URL
 * just to get its host, has descriptionFor turn code and host into a message, then adds the URL
 * and the reason to the user info when they are not empty.
 */
#include "platform/net/NSURLError.h"

#include "platform/net/NSURL.h"

namespace {

std::string descriptionFor(long code, const std::string& host) {
    switch (code) {
    case NSURLErrorCancelled: return "cancelled";
    case NSURLErrorBadURL: return "bad URL";
    case NSURLErrorTimedOut: return "The request timed out.";
    case NSURLErrorUnsupportedURL: return "unsupported URL";
    case NSURLErrorCannotFindHost: return "A server with the specified hostname could not be found.";
    case NSURLErrorCannotConnectToHost: return "Could not connect to the server.";
    case NSURLErrorNetworkConnectionLost: return "The network connection was lost.";
    case NSURLErrorHTTPTooManyRedirects: return "too many HTTP redirects";
    case NSURLErrorNotConnectedToInternet: return "The Internet connection appears to be offline.";
    case NSURLErrorBadServerResponse: return "The server returned a bad response.";
    case NSURLErrorCannotDecodeContentData: return "cannot decode raw data";
    case NSURLErrorCannotParseResponse: return "cannot parse response";
    case NSURLErrorRequestBodyStreamExhausted: return "request body stream exhausted";
    case NSURLErrorFileDoesNotExist: return "The requested URL was not found on this server.";
    case NSURLErrorDataLengthExceedsMaximum: return "resource exceeds maximum size";
    case NSURLErrorSecureConnectionFailed:
        return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case NSURLErrorServerCertificateUntrusted:
        return "The certificate for this server is invalid. You might be connecting to a server that is pretending to be "
               "\u201c" + host + "\u201d which could put your confidential information at risk.";
    case NSURLErrorCannotWriteToFile: return "cannot write to file";
    // NSURLErrorUnknown has no case of its own and ends here with any unlisted code; the error
    // still carries the code it was given.
    default: return "unknown error";
    }
}

}  // namespace

NSError NSURLErrorWithCode(long code, const std::string& failingURL, const std::string& detail) {
    const auto url = NSURL::URLWithString(failingURL);
    Dictionary userInfo{{NSLocalizedDescriptionKey, Value(descriptionFor(code, url ? url->host() : std::string()))}};
    // Tests the text, not the parsed URL, so an address that failed to parse is still recorded as
    // given.
    if (!failingURL.empty()) {
        userInfo.set(NSURLErrorFailingURLErrorKey, Value(failingURL));
        userInfo.set(NSURLErrorFailingURLStringErrorKey, Value(failingURL));
    }
    // Without a detail the key is absent, not present with an empty string.
    if (!detail.empty()) userInfo.set(NSLocalizedFailureReasonErrorKey, Value(detail));
    return NSError(NSURLErrorDomain, code, std::move(userInfo));
}
