/*
 * Moves a document's bytes between memory and one file. Opening reads on the global queue, then
 * returns to the main queue to hand the bytes to loadFromContents. Saving, and closing with
 * unsaved changes, go through write, which takes the bytes from contentsForType on the caller's
 * queue, stores them on the global queue and finishes on the main queue. State, URL and change
 * count have no lock, so the background blocks leave them to the main-queue blocks. Those blocks
 * hold a shared pointer, so a document must be owned by one before it is opened, saved or closed.
 */
#include "platform/services/UIDocument.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/services/NSMetadataQuery.h"

namespace fs = std::filesystem;

namespace {

// Guards marks(): documents are made on any queue.
std::mutex marksMutex;

std::map<std::string, unsigned>& marks() {
    static std::map<std::string, unsigned> marked;
    return marked;
}

// A systemError of 0 means that no system call failed, and the reason is then left out of the
// error.
NSError fileError(std::int64_t code, const std::string& path, const std::string& sentence, int systemError = 0) {
    Dictionary info;
    info.set(NSLocalizedDescriptionKey, sentence);
    info.set(NSFilePathErrorKey, path);
    if (systemError) info.set(NSLocalizedFailureReasonErrorKey, std::string(std::strerror(systemError)));
    return NSError(NSCocoaErrorDomain, code, std::move(info));
}

// A write may take fewer bytes than asked: if 4 of 10 are taken, the next turn writes 6 from
// offset 4. An interrupted call is repeated, and a result of 0 counts as failure so that the loop
// cannot spin. Empty contents succeed without a write.
bool writeAll(int descriptor, const Bytes& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += std::size_t(n);
    }
    return true;
}

NSError writeError(const std::string& path, int systemError) {
    // This comes from link when saving for creating finds the name taken.
    if (systemError == EEXIST)
        return fileError(NSFileWriteFileExistsError, path,
                         "The file couldn\u2019t be saved because a file with the same name already exists.");
    return fileError(NSFileWriteUnknownError, path, "The file couldn\u2019t be saved.", systemError);
}

// Writes the bytes under the path, complete or not at all: into a temporary file in the home's
// tmp/ folder, so that whoever watches the document's folder sees one finished file arrive,
// then linked under the path (creating: fails when the name is taken) or renamed over it
// (overwriting). Where tmp/ is on another file system the temporary file sits beside the file.
std::optional<NSError> writeDocumentFile(const std::string& path, const Bytes& bytes, bool replace) {
    const fs::path target(path);
    unsigned mode = 0644;
    struct stat existing;
    // Replacing puts a new file under the name, so the old permissions are carried over: a file
    // with mode 0600 stays 0600 instead of becoming 0644.
    if (replace && ::stat(path.c_str(), &existing) == 0) mode = existing.st_mode & 07777;
    // The cut at 200 bytes leaves room for the dot and the seven-character suffix, at most 208
    // bytes in all, below the usual limit of 255 for a file name. mkostemp fills in the six X
    // characters.
    const std::string name = "." + target.filename().string().substr(0, 200) + ".XXXXXX";
    for (const std::string& folder : {NSTemporaryDirectory(), target.parent_path().string() + "/"}) {
        std::string temporary = folder + name;
        const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (descriptor < 0) return writeError(path, errno);
        // The bytes are flushed before the file gets its final name, so the name is not given to
        // contents that failed to reach the disk.
        const bool complete = writeAll(descriptor, bytes) && ::fsync(descriptor) == 0;
        // Saved at once, because fchmod and close may overwrite errno.
        const int failure = errno;
        ::fchmod(descriptor, mode);
        ::close(descriptor);
        if (!complete) {
            ::unlink(temporary.c_str());
            return writeError(path, failure);
        }
        // Both calls place the file in one step. link itself refuses an existing name, so no
        // separate check is needed that another process could slip past.
        const int result = replace ? ::rename(temporary.c_str(), path.c_str()) : ::link(temporary.c_str(), path.c_str());
        const int placeError = errno;
        // After link the file has two names and the temporary one must go; after a successful
        // rename it is already gone.
        if (!replace || result != 0) ::unlink(temporary.c_str());
        if (result == 0) return std::nullopt;
        // EXDEV means the temporary file was on another file system, so the loop tries again in
        // the target's own folder. Other errors would not be cured by that and end the save.
        if (placeError != EXDEV) return writeError(path, placeError);
    }
    return writeError(path, EXDEV);
}

}  // namespace

UIDocument::UIDocument(NSURL fileURL) : fileURL_(std::move(fileURL)) {
    if (auto path = fileURL_.filePath()) {
        std::lock_guard lock(marksMutex);
        // Marks are found by the exact path text, so another spelling of the same path does not
        // match. state_ is set directly because setState calls shared_from_this, which does not
        // work during construction.
        if (auto mark = marks().find(*path); mark != marks().end()) state_ = mark->second;
    }
    // A plain this is enough here: the undo manager is a member of the document, and the document
    // cannot be copied.
    undoManager_.setChangeObserver([this](NSUndoManager::Change change) {
        switch (change) {
        case NSUndoManager::Change::Done: updateChangeCount(UIDocumentChangeKind::Done); break;
        case NSUndoManager::Change::Undone: updateChangeCount(UIDocumentChangeKind::Undone); break;
        case NSUndoManager::Change::Redone: updateChangeCount(UIDocumentChangeKind::Redone); break;
        }
    });
}

UIDocument::~UIDocument() = default;

std::string UIDocument::localizedName() const {
    const auto path = fileURL_.filePath();
    return path ? fs::path(*path).filename().string() : fileURL_.lastPathComponent();
}

std::string UIDocument::fileType() const { return fileURL_.pathExtension(); }

void UIDocument::markFileForTesting(const std::string& path, std::optional<unsigned> state) {
    std::lock_guard lock(marksMutex);
    if (state) marks()[path] = *state;
    else marks().erase(path);
}

// The count is a distance from the last saved state and may go below zero. Two edits and two undos
// give 0, nothing to save; an undo right after a save gives -1, which hasUnsavedChanges also
// reports as a change.
void UIDocument::updateChangeCount(UIDocumentChangeKind change) {
    switch (change) {
    case UIDocumentChangeKind::Done:
    case UIDocumentChangeKind::Redone: ++changeCount_; break;
    case UIDocumentChangeKind::Undone: --changeCount_; break;
    case UIDocumentChangeKind::Cleared: changeCount_ = 0; break;
    }
}

void UIDocument::openWithCompletionHandler(Completion completion) {
    auto self = shared_from_this();
    const std::optional<std::string> path = fileURL_.filePath();
    DispatchQueue::global()->async([self, path, completion = std::move(completion)] {
        NSError error;
        std::optional<Bytes> bytes;
        if (path) bytes = NSFileManager::defaultManager().contentsAtPath(*path, &error);
        else error = fileError(NSFileReadInvalidFileNameError, self->fileURL_.absoluteString(), "Not a file URL.");
        DispatchQueue::main()->async([self, bytes = std::move(bytes), error, completion] {
            if (!bytes) return self->fail(error, completion);
            NSError loadError;
            if (!self->loadFromContents(*bytes, self->fileType(), &loadError)) return self->fail(loadError, completion);
            // Clears just the closed bit, so a mark survives opening: closed and in conflict, 1 |
            // 2 = 3, becomes 2.
            self->setState(self->state_ & ~unsigned(UIDocumentStateClosed));
            if (completion) completion(true);
        });
    });
}

void UIDocument::saveToURL(const NSURL& url, UIDocumentSaveOperation saveOperation, Completion completion) {
    write(url, saveOperation, std::move(completion));
}

void UIDocument::closeWithCompletionHandler(Completion completion) {
    auto self = shared_from_this();
    auto close = [self, completion = std::move(completion)](bool saved) {
        // The document becomes closed even when the save failed: write has then turned state 0
        // into 4, this makes it 5, and the completion receives false.
        self->setState(self->state_ | UIDocumentStateClosed);
        if (completion) completion(saved);
    };
    // With nothing to save, the completion runs before this method returns.
    if (!hasUnsavedChanges()) return close(true);
    write(fileURL_, UIDocumentSaveOperation::ForOverwriting, close);
}

void UIDocument::write(const NSURL& url, UIDocumentSaveOperation saveOperation, Completion completion) {
    NSError error;
    // The contents are taken before any queue change, so the subclass's data is read on the
    // caller's queue and the background block works on its own copy.
    const std::optional<Bytes> contents = contentsForType(fileType(), &error);
    if (!contents) {
        setState(state_ | UIDocumentStateSavingError);
        return fail(error, completion);
    }
    const std::optional<std::string> path = url.filePath();
    if (!path) return fail(fileError(NSFileWriteInvalidFileNameError, url.absoluteString(), "Not a file URL."), completion);
    auto self = shared_from_this();
    DispatchQueue::global()->async([self, url, path = *path, saveOperation, contents = *contents, completion] {
        const std::optional<NSError> failure =
            writeDocumentFile(path, contents, saveOperation == UIDocumentSaveOperation::ForOverwriting);
        NSMetadataQuery::containerDidChange();
        DispatchQueue::main()->async([self, url, saveOperation, failure, completion] {
            if (failure) {
                self->setState(self->state_ | UIDocumentStateSavingError);
                return self->fail(*failure, completion);
            }
            // URL and count are updated before setState, so observers of the notification already
            // see the saved document. Saving for creating also opens it: state 5, closed with an
            // earlier saving error, becomes 0. Saving for overwriting leaves the closed bit as it
            // was.
            self->fileURL_ = url;
            self->changeCount_ = 0;
            unsigned state = self->state_ & ~unsigned(UIDocumentStateSavingError);
            if (saveOperation == UIDocumentSaveOperation::ForCreating) state &= ~unsigned(UIDocumentStateClosed);
            self->setState(state);
            if (completion) completion(true);
        });
    });
}

// The base class has no contents, so a subclass that does not override this cannot save.
std::optional<Bytes> UIDocument::contentsForType(const std::string&, NSError* error) {
    if (error) *error = fileError(NSFileWriteUnknownError, fileURL_.absoluteString(), "The document has nothing to save.");
    return std::nullopt;
}

bool UIDocument::loadFromContents(const Bytes&, const std::string&, NSError*) { return true; }

void UIDocument::handleError(const NSError&, bool) {}

void UIDocument::setState(unsigned state) {
    // Setting the same state again posts nothing, so observers hear of real changes only.
    if (state == state_) return;
    state_ = state;
    NSNotificationCenter::defaultCenter().postNotificationName(UIDocumentStateChangedNotification, shared_from_this());
}

void UIDocument::fail(const NSError& error, const Completion& completion) {
    handleError(error, false);
    if (completion) completion(false);
}
