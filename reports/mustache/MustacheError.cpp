/*
 * Builds errors in the engine's domain and hands each to the caller's slot or, when the slot is
 * null, to the log.
 */
#include "reports/mustache/MustacheError.h"

#include "platform/foundation/ErrorLog.h"

NSError mustacheError(MustacheErrorCode code, std::string description) {
    return NSError::withDescription(MustacheErrorDomain, code, std::move(description));
}

void reportMustacheError(const NSError& error, NSError* slot) {
    if (slot) {
        *slot = error;
        return;
    }
    logLine("Mustache error: " + error.localizedDescription());
}
