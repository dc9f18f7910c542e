#pragma once

// The cloud document store's documents: saving, opening, their state and its changes, file
// attributes, the folder's listing, deleting and sharing, and the application's two
// shorthands that show an alert for a failure.
//
// Main queue; file work runs on the default global queue and posts its outcome back.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/net/NSURL.h"
#include "screens/cloud/CloudDocument.h"
#include "screens/cloud/CloudStoreLog.h"

class CloudDocumentsFolder;
class CloudFileList;

class CloudDocumentAccess : public std::enable_shared_from_this<CloudDocumentAccess> {
public:
    using DocumentCompletion =
        std::function<void(CloudDocumentPtr document, const Bytes& contents, const std::optional<NSError>& error)>;
    using StateCompletion = std::function<void(std::optional<unsigned> documentState, const std::string& userReadableDocumentState,
                                               const std::optional<NSError>& error)>;
    using ErrorCompletion = std::function<void(const std::optional<NSError>& error)>;
    using ShareCompletion = std::function<void(const std::optional<NSURL>& sharedURL, std::optional<Date> expirationDate,
                                               const std::optional<NSError>& error)>;

    // A delete waits for the file list's update before it completes.
    CloudDocumentAccess(std::shared_ptr<CloudDocumentsFolder> folder, std::shared_ptr<CloudFileList> fileList,
                        std::shared_ptr<const CloudStoreLog> log);
    ~CloudDocumentAccess();

    // Writes the bytes under the name, replacing a file that is there, and closes the document.
    void saveAndCloseDocumentWithName(const std::string& name, const Bytes& content, DocumentCompletion completion);
    // Creates the file when it is new; for an existing one records the change and completes at
    // once, leaving the writing to the document's own saving.
    void saveChangesToDocumentWithName(const std::string& name, const Bytes& content, DocumentCompletion completion);
    // Opens the document; a missing name is created empty.
    void retrieveCloudDocumentWithName(const std::string& name, DocumentCompletion completion);
    // An unopened document for the name, or nullptr.
    CloudDocumentPtr retrieveCloudDocumentObjectWithName(const std::string& name);
    // Calls the completion before returning.
    void documentStateForFile(const std::string& name, const StateCompletion& completion);
    // The selector runs on every state change of a document of that file, until stopped.
    bool monitorDocumentStateForFile(const std::string& name, const void* target,
                                     std::function<void(const NSNotification&)> selector);
    bool stopMonitoringDocumentStateChangesForFile(const std::string& name, const void* target);
    void stopMonitoringAll();
    bool doesFileExistInCloud(const std::string& name);
    std::optional<std::uint64_t> fileSize(const std::string& name);
    std::optional<Date> fileModifiedDate(const std::string& name);
    std::optional<Date> fileCreatedDate(const std::string& name);
    std::optional<std::vector<NSURL>> getListOfCloudFiles();
    // After a delete the delegate has the new list before the completion runs. The completion
    // may be empty.
    void deleteDocumentWithName(const std::string& name, ErrorCompletion completion);
    void shareDocumentWithName(const std::string& name, ShareCompletion completion);
    // The previewer's fetch: the opened document, or nullptr after an alert saying why.
    void retrieveDocuemnt(const std::string& name, std::function<void(CloudDocumentPtr document)> handler);
    // The browser's delete: an error is shown as an alert, then given to the handler (may be empty).
    void deleteDocument(const std::string& name, ErrorCompletion handler);

private:
    // The document a save of the bytes under the name works on, and whether its file is there
    // already; nullptr once the completion has heard why there is none.
    CloudDocumentPtr documentToSave(const char* operation, const std::string& name, const Bytes& content,
                                    const DocumentCompletion& completion, bool* exists);
    // Writes a new document's file, then runs `then`; a failure goes to the completion.
    void createDocumentFile(const char* operation, const CloudDocumentPtr& document, const DocumentCompletion& completion,
                            std::function<void()> then);
    // The document's file attributes; none for a missing file (logged when asked).
    std::optional<NSFileAttributes> documentAttributes(const std::string& name, bool reportMissing);

    std::shared_ptr<CloudDocumentsFolder> folder_;
    std::shared_ptr<CloudFileList> fileList_;
    std::shared_ptr<const CloudStoreLog> log_;
    std::map<std::pair<const void*, std::string>, NSNotificationCenter::Token> monitors_;
};
