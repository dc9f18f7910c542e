/*
 * Builds the cloud store's errors. Each factory picks a code and a sentence, and make packs them
 * into an NSError whose domain and localized description are that same sentence. Sentences that
 * take one text and then the file's URL go through withURL, which also puts the URL into the user
 * info; the others call make directly.
 */
#include "screens/cloud/CloudDocumentError.h"

#include "platform/foundation/StringFormat.h"

namespace {

// An absent URL becomes a nil Value, which make leaves out of the user info.
Value urlValue(const std::optional<NSURL>& url) { return url ? Value(url->absoluteString()) : Value(); }

// With a null key or a nil file the user info holds the description alone, so readers of "FileURL"
// or "FileName" must expect the key to be missing.
NSError make(const std::string& sentence, std::int64_t code, const char* key, const Value& file) {
    Dictionary info;
    info.set(NSLocalizedDescriptionKey, sentence);
    if (key && !file.isNil()) info.set(key, file);
    return NSError(sentence, code, std::move(info));
}

// The format must take the text first and the URL second: notFound with "a.txt" gives "The
// document, a.txt, does not exist at path: " and the URL, with code 404.
NSError withURL(const char* format, std::int64_t code, const std::string& first, const std::optional<NSURL>& url) {
    return make(stringWithFormat(format, first, urlValue(url)), code, "FileURL", urlValue(url));
}

}  // namespace

NSError CloudDocumentError::emptyName() {
    return make("The specified document name was empty / blank and could not be saved. Specify a document name next time.",
                EmptyName, nullptr, Value());
}

NSError CloudDocumentError::invalidName(const std::string& name) {
    return make("The document name must be a plain file name.", InvalidName, "FileName", name);
}

NSError CloudDocumentError::notAvailable() { return make("iCloud is not available.", NotAvailable, nullptr, Value()); }

NSError CloudDocumentError::createFailed(const std::string& operation, const std::optional<NSURL>& url) {
    return withURL("%s error while creating the document, %@, in iCloud", CreateFailed, operation, url);
}

NSError CloudDocumentError::saveFailed(const std::string& operation, const std::optional<NSURL>& url) {
    return withURL("%s error while saving the document, %@, to iCloud", SaveFailed, operation, url);
}

// Bypasses withURL, which would file the URL under "FileURL"; here the URL appears in the sentence
// only.
NSError CloudDocumentError::overwriteFailed(const std::string& operation, const std::optional<NSURL>& url,
                                            const std::string& name) {
    return make(stringWithFormat("%s error while saving the document, %@, to iCloud", operation, urlValue(url)), SaveFailed,
                "FileName", name);
}

NSError CloudDocumentError::retrieveFailed(const std::string& operation, const std::optional<NSURL>& url) {
    return withURL("%s error while retrieving document, %@, from iCloud", RetrieveFailed, operation, url);
}

// Shares code 100 with createFailed, so the code alone does not tell the two apart.
NSError CloudDocumentError::writeFailed(const std::optional<NSURL>& url) {
    return make("Unknown error occured while writing file to URL.", CreateFailed, "FileURL", urlValue(url));
}

// Shares code 200 with retrieveFailed; only the sentence shows that a conflict was the cause.
NSError CloudDocumentError::inConflict(const std::string& name, const std::optional<NSURL>& url) {
    return make(stringWithFormat("The iCloud document, %@, is in conflict. Please resolve this conflict before editing the document.",
                                 name),
                RetrieveFailed, "FileURL", urlValue(url));
}

NSError CloudDocumentError::notFound(const std::string& name, const std::optional<NSURL>& url) {
    return withURL("The document, %@, does not exist at path: %@", NotFound, name, url);
}

NSError CloudDocumentError::alreadyExists(const std::string& name, const std::optional<NSURL>& url) {
    return withURL("The document, %@, already exists at path: %@", AlreadyExists, name, url);
}

NSError CloudDocumentError::hiddenFile(const std::string& name) {
    return make("File in directory is hidden and will not be uploaded to iCloud.", HiddenFile, "FileName", name);
}
