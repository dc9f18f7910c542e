#pragma once

// Saving a document into the cloud container, as a screen asks for it. The cloud document
// store implements it and registers itself under the name "CloudDocumentStore", with a
// factory that answers the one shared store; screens look it up by that name at each save.

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"

class CloudDocumentSaving {
public:
    using Completion = std::function<void(const std::optional<NSError>& error)>;

    virtual ~CloudDocumentSaving() = default;
    // Writes the bytes as the named document of the container's documents and closes it;
    // the completion runs on the main queue, with the error of a save that failed.
    virtual void saveAndCloseDocumentWithName(const std::string& name, const Bytes& content, Completion completion) = 0;
};
