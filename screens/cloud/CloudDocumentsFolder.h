#pragma once

// Where the cloud document store's documents are: the signed-in user's container, found by a
// lookup in the background, its "Documents" folder, and whether an operation may address a
// name there (signed in, a plain file name).
//
// Main queue; the lookup posts its answer back to it.

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/NSError.h"
#include "platform/net/NSURL.h"
#include "screens/cloud/CloudStoreLog.h"

class CloudDocumentsFolder : public std::enable_shared_from_this<CloudDocumentsFolder> {
public:
    explicit CloudDocumentsFolder(std::shared_ptr<const CloudStoreLog> log);

    static bool isAccountSignedIn();
    // The container URL the last lookup found.
    const std::optional<NSURL>& containerURL() const { return containerURL_; }
    // Starts a container lookup; answers the URL known before it.
    std::optional<NSURL> lookUpContainer();
    // The container's "Documents" folder, made when missing; none while no container URL is
    // known, or when something that is not a folder is in its place (left untouched).
    std::optional<NSURL> documentsDirectoryURL();
    // The Documents folder's path with a trailing slash, and a document's path in it; none
    // while the folder is unknown.
    std::optional<std::string> documentsPath();
    std::optional<std::string> documentPath(const std::string& name);
    static bool fileExists(const std::optional<std::string>& path);
    // Why an operation may not go on: signed out, or an empty or unusable name.
    std::optional<NSError> refusal(std::initializer_list<std::string_view> names) const;

private:
    std::shared_ptr<const CloudStoreLog> log_;
    std::optional<NSURL> containerURL_;
};
