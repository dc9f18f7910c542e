#include "toolkit/CloudDocumentSource.h"

#include "platform/dispatch/DispatchQueue.h"

namespace {

std::shared_ptr<CloudDocumentSource>& registeredSource() {
    static std::shared_ptr<CloudDocumentSource> source;
    return source;
}

}  // namespace

std::optional<NSURL> CloudDocumentSource::ubiquitousDocumentsDirectoryURL() { return std::nullopt; }

void CloudDocumentSource::retrieveDocuemnt(const std::string&, Handler handler) {
    // No cloud account: no document, told at once (on the main queue, as a real fetch would).
    DispatchQueue::main()->async([handler = std::move(handler)] {
        if (handler) handler(std::nullopt);
    });
}

std::shared_ptr<CloudDocumentSource> CloudDocumentSource::sharedSource() {
    static const auto fallback = std::make_shared<CloudDocumentSource>();
    return registeredSource() ? registeredSource() : fallback;
}

void CloudDocumentSource::registerSource(std::shared_ptr<CloudDocumentSource> source) { registeredSource() = std::move(source); }
