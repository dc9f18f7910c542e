/*
 * Answers whether a cloud account is signed in, where its folder lies and which links were
 * published. The answer comes from a test override if one is set, else from the user defaults.
 * Both setters note the answer before their change and pass it to postIfChanged, which announces
 * only a real difference. One mutex guards the override and the list of links.
 */
#include "platform/services/UbiquityContainer.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>

#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSUserDefaults.h"

namespace fs = std::filesystem;

namespace {

// Guards overrideValue and published: the account is asked about from every queue.
std::mutex stateMutex;
std::optional<bool> overrideValue;
std::vector<PublishedURL> published;

bool settingValue() {
    const NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    // boolForKey gives false for a missing key, so the unset case is caught first to count as
    // signed in.
    if (!defaults.objectForKey(UbiquityContainer::AccountAvailableKey)) return true;
    return defaults.boolForKey(UbiquityContainer::AccountAvailableKey);
}

// Works on the text alone: "/a/b/../c/" becomes "/a/c", and "/" keeps its slash. If no absolute
// path can be formed, the input comes back unchanged.
std::string normalised(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) return path;
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

bool UbiquityContainer::isAccountAvailable() {
    {
        std::lock_guard lock(stateMutex);
        if (overrideValue) return *overrideValue;
    }
    return settingValue();
}

void UbiquityContainer::setAccountAvailable(bool available) {
    const bool before = isAccountAvailable();
    NSUserDefaults::standardUserDefaults().setBool(available, AccountAvailableKey);
    // While an override is set the answer stays the same, so the setting is stored but nothing is
    // posted.
    postIfChanged(before);
}

void UbiquityContainer::setAccountAvailableForTesting(std::optional<bool> available) {
    const bool before = isAccountAvailable();
    {
        // The lock ends before postIfChanged, which takes the same non-recursive mutex through
        // isAccountAvailable.
        std::lock_guard lock(stateMutex);
        overrideValue = available;
    }
    postIfChanged(before);
}

void UbiquityContainer::postIfChanged(bool before) {
    if (isAccountAvailable() == before) return;
    logLine(std::string("[cloud container] account ") + (before ? "signed out" : "signed in"));
    NSNotificationCenter::defaultCenter().postNotificationName(NSUbiquityIdentityDidChangeNotification);
}

std::optional<std::string> UbiquityContainer::identityToken() {
    if (!isAccountAvailable()) return std::nullopt;
    char text[32];
    // Eight characters, sixteen hex digits and the final zero take 25 of the 32 bytes.
    std::snprintf(text, sizeof text, "account-%016zx", std::hash<std::string>{}(NSHomeDirectory()));
    return std::string(text);
}

std::string UbiquityContainer::rootPath() { return NSHomeDirectory() + "/Cloud"; }

std::string UbiquityContainer::documentsPath() { return rootPath() + "/Documents"; }

bool UbiquityContainer::containsPath(const std::string& path) {
    const std::string root = normalised(rootPath());
    const std::string candidate = normalised(path);
    // The slash test keeps out neighbours: with root "/h/Cloud", "/h/Cloud/a" is inside but
    // "/h/Cloud2/a" is not.
    return candidate.size() > root.size() + 1 && candidate.compare(0, root.size(), root) == 0 &&
           candidate[root.size()] == '/';
}

std::vector<PublishedURL> UbiquityContainer::publishedURLs() {
    // The caller gets a copy made under the lock, so later records do not disturb it.
    std::lock_guard lock(stateMutex);
    return published;
}

void UbiquityContainer::recordPublishedURL(PublishedURL url) {
    logLine("[cloud container] published " + url.itemPath + " as " + url.url);
    std::lock_guard lock(stateMutex);
    published.push_back(std::move(url));
}

void UbiquityContainer::clearPublishedURLs() {
    std::lock_guard lock(stateMutex);
    published.clear();
}
