#pragma once

// Versions of a file. The folder-backed container keeps no history: a file has its current
// version only, so there are never other or conflicting versions, removing them always
// succeeds, and replacing a file with its own current version changes nothing.
//
// Safe from any queue.

#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "platform/net/NSURL.h"

class NSFileVersion;
using NSFileVersionPtr = std::shared_ptr<NSFileVersion>;

class NSFileVersion {
public:
    // nullptr when nothing is at the URL.
    static NSFileVersionPtr currentVersionOfItemAtURL(const NSURL& url);
    static std::vector<NSFileVersionPtr> otherVersionsOfItemAtURL(const NSURL& url);
    static std::vector<NSFileVersionPtr> unresolvedConflictVersionsOfItemAtURL(const NSURL& url);
    static bool removeOtherVersionsOfItemAtURL(const NSURL& url, NSError* error = nullptr);

    // Where the version's bytes are.
    const NSURL& URL() const { return url_; }
    std::string localizedName() const;
    std::optional<Date> modificationDate() const { return modificationDate_; }
    bool isConflict() const { return false; }
    bool isResolved() const { return resolved_; }
    void setResolved(bool resolved) { resolved_ = resolved; }

    // Writes this version's bytes over the file at the URL; answers the URL, or std::nullopt
    // with the error filled.
    std::optional<NSURL> replaceItemAtURL(const NSURL& url, NSError* error = nullptr) const;

    // The same file as it was at the same moment.
    friend bool operator==(const NSFileVersion& a, const NSFileVersion& b) {
        return a.url_ == b.url_ && a.modificationDate_ == b.modificationDate_;
    }

private:
    NSFileVersion(NSURL url, std::optional<Date> modificationDate) : url_(std::move(url)), modificationDate_(modificationDate) {}

    NSURL url_;
    std::optional<Date> modificationDate_;
    bool resolved_ = true;
};
