/*
 * Forwards both requests to the shared document store and reduces an opened document to its file
 * URL; a null document becomes an empty optional, and an empty handler is skipped.
 */
#include "screens/cloud/CloudPreviewSource.h"

#include "screens/cloud/CloudDocumentStore.h"

std::optional<NSURL> CloudPreviewSource::ubiquitousDocumentsDirectoryURL() {
    return CloudDocumentStore::sharedCloud()->ubiquitousDocumentsDirectoryURL();
}

void CloudPreviewSource::retrieveDocuemnt(const std::string& name, Handler handler) {
    CloudDocumentStore::sharedCloud()->retrieveDocuemnt(name, [handler = std::move(handler)](CloudDocumentPtr document) {
        if (handler) handler(document ? std::optional<NSURL>(document->fileURL()) : std::nullopt);
    });
}
