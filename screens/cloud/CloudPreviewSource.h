#pragma once

// The file previewer's iCloud documents, fetched through the shared cloud document store. The
// store is made when the previewer first asks, not when this source is registered (at start-up).

#include "toolkit/CloudDocumentSource.h"

class CloudPreviewSource : public CloudDocumentSource {
public:
    std::optional<NSURL> ubiquitousDocumentsDirectoryURL() override;
    // The opened document's URL; nothing after the store's alert saying why.
    void retrieveDocuemnt(const std::string& name, Handler handler) override;
};
