#pragma once

// Where the file previewer fetches iCloud documents: the "Documents" folder of the user's
// cloud container and the opening of one document in it by name. The screen framework's
// iCloud document store registers itself at start-up; until then (and on a machine without a
// cloud account) the default source has no folder and answers every fetch with "no document"
// at once, so that whoever waits for an answer is never left waiting.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/NSURL.h"

class CloudDocumentSource {
public:
    // The opened document's file URL, or nothing (the source has shown any error itself).
    using Handler = std::function<void(std::optional<NSURL> documentURL)>;

    virtual ~CloudDocumentSource() = default;

    // The cloud "Documents" folder; nothing without a cloud account.
    virtual std::optional<NSURL> ubiquitousDocumentsDirectoryURL();
    // Opens the document of that name and calls the handler on the main queue, always once.
    virtual void retrieveDocuemnt(const std::string& name, Handler handler);

    // The registered source, else the default one.
    static std::shared_ptr<CloudDocumentSource> sharedSource();
    // nullptr returns to the default.
    static void registerSource(std::shared_ptr<CloudDocumentSource> source);
};
