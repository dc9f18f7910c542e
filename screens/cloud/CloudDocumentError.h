#pragma once

// The errors of the cloud document store. Their domain is a readable sentence, their code
// says what happened, and the user info holds the file under "FileURL" (the URL's text) or
// "FileName"; the sentence is also the localized description.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/net/NSURL.h"

class CloudDocumentError {
public:
    CloudDocumentError() = delete;

    static constexpr std::int64_t EmptyName = 1;
    static constexpr std::int64_t InvalidName = 2;
    static constexpr std::int64_t CreateFailed = 100;
    static constexpr std::int64_t SaveFailed = 110;
    static constexpr std::int64_t RetrieveFailed = 200;
    static constexpr std::int64_t NotAvailable = 401;
    static constexpr std::int64_t NotFound = 404;
    static constexpr std::int64_t AlreadyExists = 512;
    static constexpr std::int64_t HiddenFile = 520;

    static NSError emptyName();
    static NSError invalidName(const std::string& name);
    static NSError notAvailable();
    // "<operation> error while creating the document, <URL>, in iCloud" and its kin.
    static NSError createFailed(const std::string& operation, const std::optional<NSURL>& url);
    static NSError saveFailed(const std::string& operation, const std::optional<NSURL>& url);
    // The same code and sentence, the user info naming the file by "FileName".
    static NSError overwriteFailed(const std::string& operation, const std::optional<NSURL>& url, const std::string& name);
    static NSError retrieveFailed(const std::string& operation, const std::optional<NSURL>& url);
    static NSError writeFailed(const std::optional<NSURL>& url);
    static NSError inConflict(const std::string& name, const std::optional<NSURL>& url);
    static NSError notFound(const std::string& name, const std::optional<NSURL>& url);
    static NSError alreadyExists(const std::string& name, const std::optional<NSURL>& url);
    static NSError hiddenFile(const std::string& name);
};
