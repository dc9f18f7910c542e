#include "reports/mustache/MustacheError.h"

#include <cstdio>

NSError mustacheError(MustacheErrorCode code, std::string description) {
    return NSError::withDescription(MustacheErrorDomain, code, std::move(description));
}

void reportMustacheError(const NSError& error, NSError* slot) {
    if (slot) {
        *slot = error;
        return;
    }
    std::fprintf(stderr, "Mustache error: %s\n", error.localizedDescription().c_str());
}
