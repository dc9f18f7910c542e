#pragma once

// One cloud document: a file whose bytes the document holds whole. Made per operation by the
// cloud document store and released when the operation ends.

#include <memory>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/services/UIDocument.h"

class CloudDocumentDelegate {
public:
    virtual ~CloudDocumentDelegate() = default;
    virtual void cloudDocumentErrorOccured(const NSError& error) {}
};

class CloudDocument;
using CloudDocumentPtr = std::shared_ptr<CloudDocument>;

class CloudDocument : public UIDocument {
public:
    // Starts with empty contents.
    explicit CloudDocument(NSURL fileURL);

    const Bytes& contents() const { return contents_; }
    void setContents(Bytes contents) { contents_ = std::move(contents); }
    std::weak_ptr<CloudDocumentDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<CloudDocumentDelegate> delegate) { delegate_ = std::move(delegate); }

    std::string localizedName() const override;
    // "Document state is normal", or the texts of the state's bits run together.
    std::string stateDescription() const;
    static std::string stateDescription(unsigned state);

    // Replaces the contents, undoably (action "Data Change"); the undo counts as a change.
    void setDocumentData(Bytes data);

    std::optional<Bytes> contentsForType(const std::string& typeName, NSError* error) override;
    bool loadFromContents(const Bytes& contents, const std::string& typeName, NSError* error) override;
    void handleError(const NSError& error, bool userInteractionPermitted) override;

private:
    Bytes contents_;
    std::weak_ptr<CloudDocumentDelegate> delegate_;
};
