#pragma once

// The cloud documents container, a folder-backed stand-in: the signed-in user's default
// container is the folder "Cloud" in the application's home, its documents are in
// "Cloud/Documents". Nothing travels over a network; what would be published is recorded.
//
// Whether an account is signed in is a setting of the substitute: the user default
// "CloudAccountAvailable" (on when unset), which a test may override. Turning the account on
// or off through setAccountAvailable or the test hook posts
// NSUbiquityIdentityDidChangeNotification on the calling thread, as the platform does when the
// user signs in or out.
//
// Safe to use from any thread.

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

inline constexpr const char* NSUbiquityIdentityDidChangeNotification = "NSUbiquityIdentityDidChangeNotification";

// A public link handed out for a document (see URLForPublishingUbiquitousItemAtURL).
struct PublishedURL {
    std::string itemPath;
    std::string url;
    Date expirationDate;
};

class UbiquityContainer {
public:
    UbiquityContainer() = delete;

    static constexpr const char* AccountAvailableKey = "CloudAccountAvailable";

    // The test override when one is set, else the setting.
    static bool isAccountAvailable();
    // Stores the setting; posts the identity change when the answer of isAccountAvailable changes.
    static void setAccountAvailable(bool available);
    // Overrides the setting without storing anything (std::nullopt removes the override);
    // posts the identity change when the answer changes.
    static void setAccountAvailableForTesting(std::optional<bool> available);

    // The account's identity token: the same text for the same home while signed in, none when
    // signed out.
    static std::optional<std::string> identityToken();

    // <home>/Cloud and <home>/Cloud/Documents (no trailing slash). Neither is created here.
    static std::string rootPath();
    static std::string documentsPath();
    // Whether the path (made absolute and normalised, not resolved through links) lies inside
    // the container folder, the folder itself excluded.
    static bool containsPath(const std::string& path);

    // Every link handed out, oldest first.
    static std::vector<PublishedURL> publishedURLs();
    static void recordPublishedURL(PublishedURL published);
    static void clearPublishedURLs();

private:
    static void postIfChanged(bool before);
};
