#pragma once

// What the file manager offers for cloud documents, over the folder-backed container
// (UbiquityContainer.h). Failures are NSErrors of NSCocoaErrorDomain: the account signed out
// is NSUbiquitousFileUnavailableError, a missing item NSFileNoSuchFileError, a taken
// destination NSFileWriteFileExistsError, an item or destination on the wrong side of the
// container NSFileWriteInvalidFileNameError.
//
// The container lookup may be slow on the platform and belongs on a global queue; the others
// move files and may be called from any queue.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/net/NSURL.h"

inline constexpr std::int64_t NSUbiquitousFileUnavailableError = 4353;

// The signed-in account's token (compare tokens to tell accounts apart); none when signed out.
std::optional<std::string> ubiquityIdentityToken(const NSFileManager& fileManager);

// The default container's folder URL (std::nullopt as identifier), made when missing; none
// when signed out, for another identifier, or when the folder cannot be made.
std::optional<NSURL> URLForUbiquityContainerIdentifier(const NSFileManager& fileManager,
                                                       const std::optional<std::string>& containerIdentifier);

// flag true: moves the local item into the container at the destination; flag false: moves
// the container's item out to the local destination. Nothing is replaced: a taken destination
// fails. Queries over the container see the change before this returns.
bool setUbiquitous(const NSFileManager& fileManager, bool flag, const NSURL& itemURL, const NSURL& destinationURL,
                   NSError* error = nullptr);

// A public link to a document of the container, valid for 30 days from the program's now
// (Clock); the link is recorded (UbiquityContainer::publishedURLs) and nothing is uploaded.
std::optional<NSURL> URLForPublishingUbiquitousItemAtURL(const NSFileManager& fileManager, const NSURL& url,
                                                         Date* expirationDate = nullptr, NSError* error = nullptr);
