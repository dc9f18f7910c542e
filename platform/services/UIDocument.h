#pragma once

// A document backed by one file: it reads the file into itself when opened and writes what it
// holds when saved, both off the main queue, and calls its completions on the main queue. A
// subclass says what its bytes are (contentsForType, loadFromContents).
//
// A document made for a URL is closed until it is opened or saved for creating. Saving for
// creating never replaces a file that is already there (it fails); saving for overwriting
// replaces the file atomically. Either way the file appears whole, in one step. Closing saves unsaved changes first. Changes are counted by
// updateChangeCount and by actions registered with the document's undo manager. A failure
// goes to handleError before the completion is told. State changes post
// UIDocumentStateChangedNotification (object: the document) on the main queue.
//
// Make documents with std::make_shared and use them on the main queue; constructing one is
// fine anywhere. Writes inside the cloud container reach its queries before the completion.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "platform/net/NSURL.h"
#include "platform/services/NSUndoManager.h"

enum UIDocumentState : unsigned {
    UIDocumentStateNormal = 0,
    UIDocumentStateClosed = 1,
    UIDocumentStateInConflict = 2,
    UIDocumentStateSavingError = 4,
    UIDocumentStateEditingDisabled = 8,
};

enum class UIDocumentSaveOperation { ForCreating, ForOverwriting };
enum class UIDocumentChangeKind { Done, Undone, Redone, Cleared };

inline constexpr const char* UIDocumentStateChangedNotification = "UIDocumentStateChangedNotification";

class UIDocument;
using UIDocumentPtr = std::shared_ptr<UIDocument>;

class UIDocument : public std::enable_shared_from_this<UIDocument> {
public:
    using Completion = std::function<void(bool success)>;

    explicit UIDocument(NSURL fileURL);
    virtual ~UIDocument();
    UIDocument(const UIDocument&) = delete;
    UIDocument& operator=(const UIDocument&) = delete;

    const NSURL& fileURL() const { return fileURL_; }
    // The last component of the file's path.
    virtual std::string localizedName() const;
    // The file's extension, standing for the platform's type identifier.
    std::string fileType() const;
    unsigned documentState() const { return state_; }

    NSUndoManager& undoManager() { return undoManager_; }
    bool hasUnsavedChanges() const { return changeCount_ != 0; }
    void updateChangeCount(UIDocumentChangeKind change);

    void openWithCompletionHandler(Completion completion);
    void saveToURL(const NSURL& url, UIDocumentSaveOperation saveOperation, Completion completion);
    void closeWithCompletionHandler(Completion completion);

    // The bytes to write; std::nullopt (with the error filled) refuses the save.
    virtual std::optional<Bytes> contentsForType(const std::string& typeName, NSError* error);
    // Takes the bytes read; false (with the error filled) fails the open.
    virtual bool loadFromContents(const Bytes& contents, const std::string& typeName, NSError* error);
    // Told of every failure before the completion runs; the platform's handling does nothing
    // a person would see.
    virtual void handleError(const NSError& error, bool userInteractionPermitted);

    // A document later made for the file at the path starts in this state instead of closed
    // (UIDocumentStateInConflict, UIDocumentStateEditingDisabled...); std::nullopt removes the
    // mark. Stands for the cloud marking a file in conflict or locked for editing.
    static void markFileForTesting(const std::string& path, std::optional<unsigned> state);

private:
    void setState(unsigned state);
    void fail(const NSError& error, const Completion& completion);
    void write(const NSURL& url, UIDocumentSaveOperation saveOperation, Completion completion);

    NSURL fileURL_;
    unsigned state_ = UIDocumentStateClosed;
    int changeCount_ = 0;
    NSUndoManager undoManager_;
};
