/*
 * Keeps a file's whole bytes in memory and hands them to the UIDocument machinery when it saves or
 * loads. Replacing the bytes through setDocumentData also registers the way back, which is what
 * makes it a change to undo. Errors pass through the base class and the log before they reach the
 * delegate.
 */
#include "screens/cloud/CloudDocument.h"

#include <filesystem>
#include <utility>

#include "platform/foundation/ErrorLog.h"

CloudDocument::CloudDocument(NSURL fileURL) : UIDocument(std::move(fileURL)) {}

std::string CloudDocument::localizedName() const {
    const auto path = fileURL().filePath();
    return path ? std::filesystem::path(*path).filename().string() : fileURL().lastPathComponent();
}

std::string CloudDocument::stateDescription() const { return stateDescription(documentState()); }

std::string CloudDocument::stateDescription(unsigned state) {
    // Tested apart from the bits: a normal state has none set and would otherwise give an empty
    // text.
    if (state == UIDocumentStateNormal) return "Document state is normal";
    std::string text;
    if (state & UIDocumentStateClosed) text += "Document is closed";
    if (state & UIDocumentStateInConflict) text += "Document is in conflict";
    if (state & UIDocumentStateSavingError) text += "Document is experiencing saving error";
    if (state & UIDocumentStateEditingDisabled) text += "Document editing is disbled";
    return text;
}

void CloudDocument::setDocumentData(Bytes data) {
    Bytes previous = std::exchange(contents_, std::move(data));
    std::weak_ptr<UIDocument> weak = weak_from_this();
    // Undoing calls setDocumentData again, which registers the opposite step, so redo works too.
    // The weak pointer keeps a pending undo from holding the document alive.
    undoManager().registerUndo([weak, previous = std::move(previous)] {
        if (auto self = weak.lock()) std::static_pointer_cast<CloudDocument>(self)->setDocumentData(previous);
    });
    undoManager().setActionName("Data Change");
}

std::optional<Bytes> CloudDocument::contentsForType(const std::string&, NSError*) { return contents_; }

bool CloudDocument::loadFromContents(const Bytes& contents, const std::string&, NSError*) {
    contents_ = contents;
    return true;
}

void CloudDocument::handleError(const NSError& error, bool userInteractionPermitted) {
    UIDocument::handleError(error, userInteractionPermitted);
    logLine("[CloudDocument] " + error.description());
    if (auto delegate = delegate_.lock()) delegate->cloudDocumentErrorOccured(error);
}
