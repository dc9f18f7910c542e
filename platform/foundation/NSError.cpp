/*
 * Builds the texts of an error from its domain, code and user info. Tables of sentences cover the
 * Cocoa and URL codes, and the system's messages cover POSIX codes. localizedDescription says what
 * failed and localizedFailureReason says why, each taking the first source that has an answer;
 * description joins the two into sentences without saying the same thing twice. An empty string
 * from a table means it has no sentence, and callers then move on to the next source.
 */
#include "platform/foundation/NSError.h"

#include <cstring>
#include <system_error>

namespace {

// The platform's numbers; the file codes are declared again in NSFileManager.h, the store's in
// the store's headers, which this layer cannot include.
enum CocoaCode : std::int64_t {
    // The enum is unscoped, so these names serve directly as case labels for a plain 64-bit code
    // and compare with code_.
    FileNoSuchFile = 4,
    FileReadUnknown = 256,
    FileReadNoPermission = 257,
    FileReadInvalidFileName = 258,
    FileReadCorruptFile = 259,
    FileReadNoSuchFile = 260,
    FileWriteUnknown = 512,
    FileWriteNoPermission = 513,
    FileWriteInvalidFileName = 514,
    FileWriteFileExists = 516,
    FileWriteOutOfSpace = 640,
    FileWriteVolumeReadOnly = 642,
    PropertyListReadCorrupt = 3840,
    UbiquitousFileUnavailable = 4353,
    PersistentStoreInvalidType = 134000,
    PersistentStoreIncompatibleSchema = 134020,
    PersistentStoreSave = 134030,
    ObjectStoreGeneric = 134060,
    PersistentStoreOperation = 134070,
    PersistentStoreOpen = 134080,
    PersistentStoreIncompatibleVersionHash = 134100,
    Migration = 134110,
    MigrationMissingMappingModel = 134140,
};

// Opens the texts built from a failure reason, from a POSIX message and from a bare domain and
// code.
constexpr const char* kCouldNotComplete = "The operation couldn\u2019t be completed.";

// Trailing slashes go first, so "/var/data/" gives "data" and not an empty name; a path without a
// slash is its own name.
std::string errorFileName(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// The name carries its own leading space and quotation marks, so the same sentence reads well with
// or without a path. Code 4 gives "The file “a.txt” doesn’t exist." for "/tmp/a.txt" and "The file
// doesn’t exist." for an empty path.
std::string cocoaSentence(std::int64_t code, const std::string& path) {
    // "The file “Stelvane.sqlite”" when the path is known, "The file" otherwise.
    const std::string name = path.empty() ? std::string() : " \u201C" + errorFileName(path) + "\u201D";
    switch (code) {
    case FileNoSuchFile: return "The file" + name + " doesn\u2019t exist.";
    case FileReadUnknown: return "The file" + name + " couldn\u2019t be opened.";
    case FileReadNoPermission: return "The file" + name + " couldn\u2019t be opened because you don\u2019t have permission to view it.";
    case FileReadInvalidFileName:
    case FileWriteInvalidFileName: return "The file name" + name + " is invalid.";
    case FileReadCorruptFile: return "The file" + name + " couldn\u2019t be opened because it isn\u2019t in the correct format.";
    case FileReadNoSuchFile: return "The file" + name + " couldn\u2019t be opened because there is no such file.";
    case FileWriteUnknown: return "The file" + name + " couldn\u2019t be saved.";
    case FileWriteNoPermission: return "You don\u2019t have permission to save the file" + name + ".";
    case FileWriteFileExists: return "The file" + name + " couldn\u2019t be saved because a file with the same name already exists.";
    case FileWriteOutOfSpace: return "The file" + name + " couldn\u2019t be saved because there isn\u2019t enough space.";
    case FileWriteVolumeReadOnly: return "The file" + name + " couldn\u2019t be saved because the volume is read only.";
    case PropertyListReadCorrupt: return "The data couldn\u2019t be read because it isn\u2019t in the correct format.";
    case UbiquitousFileUnavailable: return "The file" + name + " isn\u2019t available in the cloud.";
    case PersistentStoreInvalidType: return "The store couldn\u2019t be opened because its type is unknown.";
    case PersistentStoreIncompatibleSchema: return "The store couldn\u2019t be opened because its tables don\u2019t match the model.";
    case PersistentStoreSave: return "The changes couldn\u2019t be saved to the store.";
    case ObjectStoreGeneric: return "The store couldn\u2019t carry out the operation.";
    case PersistentStoreOperation: return "The store couldn\u2019t be added or removed.";
    case PersistentStoreOpen: return "The store couldn\u2019t be opened.";
    case PersistentStoreIncompatibleVersionHash:
        return "The model used to open the store is incompatible with the one used to create the store.";
    case Migration: return "The store couldn\u2019t be migrated.";
    case MigrationMissingMappingModel: return "The store couldn\u2019t be migrated because no mapping model was found.";
    default: return "";
    }
}

// These sentences take no name or address; a code outside the table gives "" and leaves the caller
// to word it.
std::string urlSentence(std::int64_t code) {
    switch (code) {
    case -999: return "The request was cancelled.";
    case -1000: return "The address is not a valid URL.";
    case -1001: return "The request timed out.";
    case -1002: return "The address uses a scheme that is not supported.";
    case -1003: return "A server with the specified hostname could not be found.";
    case -1004: return "Could not connect to the server.";
    case -1005: return "The network connection was lost.";
    case -1007: return "The request was redirected too many times.";
    case -1009: return "The Internet connection appears to be offline.";
    case -1011: return "The server returned a bad response.";
    case -1016: return "The server\u2019s data couldn\u2019t be decoded.";
    case -1017: return "The server\u2019s response couldn\u2019t be read.";
    case -1021: return "The request\u2019s body ended too early.";
    case -1100: return "The requested URL was not found on this server.";
    case -1103: return "The resource is larger than the maximum size.";
    case -1200: return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case -1202: return "The certificate for this server is invalid.";
    case -3003: return "The downloaded file couldn\u2019t be written.";
    default: return "";
    }
}

// Capitalised and closed with a full stop (or the mark it ends with), trimmed of spaces.
std::string sentence(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but white space gives "", which also guarantees below that a first and a
    // last visible character exist.
    if (first == std::string::npos) return "";
    text.erase(0, first);
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    // Only ASCII letters are raised; a first byte that belongs to a longer UTF-8 character is left
    // as it is.
    if (text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
    // The closing marks are peeled from a copy, so the text itself keeps them. For “… format.” the
    // copy loses the quotation mark and shows the stop, and the text goes back unchanged.
    std::string end = text;
    // A closing quotation mark or bracket may follow the stop: “… format.”
    for (const char* closing : {"\u201D", "\"", ")", "'", "\u2019"})
        if (end.size() >= std::strlen(closing) && end.ends_with(closing)) end.erase(end.size() - std::strlen(closing));
    // The ellipsis takes three bytes in UTF-8, so it is compared as a string and not through
    // back().
    if (!end.empty() && (end.back() == '.' || end.back() == '!' || end.back() == '?' || end.ends_with("\u2026"))) return text;
    return text + ".";
}

}  // namespace

NSError::NSError(std::string domain, std::int64_t code, Dictionary userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}

NSError NSError::withDescription(std::string domain, std::int64_t code, std::string description) {
    return NSError(std::move(domain), code, Dictionary{{NSLocalizedDescriptionKey, Value(std::move(description))}});
}

std::string NSError::descriptionForCode(const std::string& domain, std::int64_t code, const std::string& path) {
    if (domain == "NSCocoaErrorDomain") return cocoaSentence(code, path);
    if (domain == "NSURLErrorDomain") return urlSentence(code);
    // The range check keeps the cast to int exact and leaves out 0, which stands for success. On
    // Linux, code 2 gives "The operation couldn’t be completed. No such file or directory."
    if (domain == "NSPOSIXErrorDomain" && code > 0 && code < 4096) return std::string(kCouldNotComplete) + " " + sentence(std::generic_category().message(int(code)));
    return "";
}

// The order of sources matters: a description in the user info wins even when it is empty, then a
// reason that is not empty, then the sentence for the code, then the generic form.
std::string NSError::localizedDescription() const {
    const Value& text = userInfo_.get(NSLocalizedDescriptionKey);
    if (text.isString()) return text.asString();
    const Value& reason = userInfo_.get(NSLocalizedFailureReasonErrorKey);
    if (reason.isString() && !reason.asString().empty()) return std::string(kCouldNotComplete) + " " + sentence(reason.asString());
    // The path in the user info lets the Cocoa sentences name the file.
    const std::string known = descriptionForCode(domain_, code_, userInfo_.get(NSFilePathErrorKey).stringValue());
    if (!known.empty()) return known;
    // Domain "Sample" with code 7 gives "The operation couldn’t be completed. (Sample error 7.)",
    // so the result is not empty even for an unknown domain.
    return std::string(kCouldNotComplete) + " (" + domain_ + " error " + std::to_string(code_) + ".)";
}

std::string NSError::localizedFailureReason() const {
    const Value& reason = userInfo_.get(NSLocalizedFailureReasonErrorKey);
    // An empty reason counts as an answer and ends the search here, unlike in
    // localizedDescription, which passes over it.
    if (reason.isString()) return reason.asString();
    // The file sentences that say why already ("... because there is no such file.") need no
    // system text after them; the unknown read and write failures do.
    if (domain_ == "NSCocoaErrorDomain" && code_ != FileReadUnknown && code_ != FileWriteUnknown &&
        !cocoaSentence(code_, "").empty())
        return "";
    // Reached for other domains, for the unknown read and write failures, and for Cocoa codes
    // without a sentence. The underlying error may be plain text or a dictionary with its domain,
    // code and description.
    const Value& underlying = userInfo_.get(NSUnderlyingErrorKey);
    if (underlying.isString()) return underlying.asString();
    if (!underlying.isDictionary()) return "";
    const Value& text = underlying[NSLocalizedDescriptionKey];
    if (text.isString()) return text.asString();
    const std::string domain = underlying["domain"].stringValue();
    const std::int64_t code = underlying["code"].intValue();
    // The bare system message is used because a reason should not open with "The operation
    // couldn’t be completed.", which descriptionForCode would put before it.
    if (domain == "NSPOSIXErrorDomain") return std::generic_category().message(int(code));
    // The temporary error has no user info, so its text comes from the code's sentence or the
    // generic form.
    return NSError(domain, code).localizedDescription();
}

std::string NSError::description() const {
    const std::string what = localizedDescription();
    const std::string why = localizedFailureReason();
    // A file error for reading a folder "docs" ends as "The file “docs” couldn’t be opened. Is a
    // directory." The reason is searched for twice below, as given and as a sentence, because
    // capitalising or adding a stop can hide a match from the plain search.
    std::string text = sentence(what);
    // A reason the description already tells (the platform's "couldn't be completed" form) is
    // not said twice.
    if (!why.empty() && what.find(why) == std::string::npos && what.find(sentence(why)) == std::string::npos)
        text += (text.empty() ? "" : " ") + sentence(why);
    return text;
}

// The quoted text is the localized description as it stands, without the reason or the added full
// stop that description() gives.
std::string NSError::debugDescription() const {
    std::string out = "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + localizedDescription() + "\"";
    // Without user info the text ends after the quoted description, with no empty braces.
    if (!userInfo_.empty()) {
        out += " UserInfo={";
        bool first = true;
        for (const auto& [key, value] : userInfo_) {
            // The separator goes before each entry but the first, so no comma is left hanging at
            // the end.
            if (!first) out += ", ";
            first = false;
            out += key + "=" + value.description();
        }
        out += "}";
    }
    return out;
}
