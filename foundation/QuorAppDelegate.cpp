/*
 * Gives the application its single delegate and the services that hang on it: site addresses,
 * saving and rolling back the object store, theme colours and folders. The store operations go
 * through the virtual managedObjectContext, so they have nothing to work on until a subclass
 * supplies a context. The delegate and the site address are kept in unlocked globals, which ties
 * them to the main thread.
 */
#include "foundation/QuorAppDelegate.h"

#include <stdlib.h>

#include "foundation/MessageHelper.h"
#include "foundation/StelvaneAppDelegate.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSUserDefaults.h"

namespace {

std::shared_ptr<QuorAppDelegate>& installedDelegate() {
    // Constructed on the first call, so its use does not depend on the order in which globals are
    // initialized.
    static std::shared_ptr<QuorAppDelegate> delegate;
    return delegate;
}

// The main queue's.
std::string siteOverride;

}  // namespace

std::shared_ptr<QuorAppDelegate> QuorAppDelegate::ApplicationDelegate() {
    auto& delegate = installedDelegate();
    // Past this line the pointer is not null. Installing nullptr therefore makes the next call
    // start a new delegate, without the state set on the old one.
    if (!delegate) delegate = std::make_shared<StelvaneAppDelegate>();
    return delegate;
}

void QuorAppDelegate::setApplicationDelegate(std::shared_ptr<QuorAppDelegate> delegate) {
    installedDelegate() = std::move(delegate);
}

std::string QuorAppDelegate::siteAddress() {
    return siteOverride.empty() ? std::string("http://") + siteHost : siteOverride;
}

// Trailing slashes go, since getUrl and getProcessUrl add their own: "host//" becomes "host". An
// address of nothing but slashes ends up empty and so restores the default.
void QuorAppDelegate::setSiteAddress(std::string address) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    siteOverride = std::move(address);
}

std::string QuorAppDelegate::getUrl(const std::string& path) { return siteAddress() + "/main/" + path; }

std::string QuorAppDelegate::getProcessUrl(const std::string& path) { return siteAddress() + "/process/" + path; }

std::string QuorAppDelegate::URLForTemporaryFolder() {
    std::string pattern = NSTemporaryDirectory() + "replacement.XXXXXX";
    // mkdtemp creates the folder and overwrites the six X in pattern itself, which is why the same
    // string is the result. Nothing here removes the folder again; that is left to the caller.
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

std::shared_ptr<UIViewController> QuorAppDelegate::currentViewController() const {
    return visibleViewControllerSource_ ? visibleViewControllerSource_() : nullptr;
}

bool QuorAppDelegate::saveContext() {
    auto context = managedObjectContext();
    // Without a store nothing can be saved: saying so keeps a caller from taking it as kept.
    if (!context) return false;
    // Nothing to save counts as success, so false is left for a missing store or a failed save.
    if (!context->hasChanges()) return true;
    NSError error;
    if (context->save(&error)) return true;
    MessageHelper::ShowMessage(error.description(), true);
    return false;
}

void QuorAppDelegate::rollbackContext() {
    auto context = managedObjectContext();
    if (context && context->hasChanges()) context->rollback();
}

std::shared_ptr<ScreenData> QuorAppDelegate::GetScreen(const std::string&, const std::shared_ptr<Parent>&) { return nullptr; }

void QuorAppDelegate::showShareMenu(const std::shared_ptr<TableDataController>&) {}

ColorComponents QuorAppDelegate::barColor() const {
    // A temporary object is enough, as Preferences keeps no state; the colour can be read before
    // setCurrentPreferences has been called.
    const Preferences preferences;
    return ColorPalette::themeColor(preferences.bartheme().stringValue());
}

ColorComponents QuorAppDelegate::imageColor() const {
    const Preferences preferences;
    return ColorPalette::themeColor(preferences.imagetheme().stringValue());
}

ColorComponents QuorAppDelegate::tilesColor() const { return ColorPalette::ThemeGrey(); }

std::string QuorAppDelegate::applicationDocumentsDirectory() const { return directoryPath(NSDocumentDirectory); }

std::string QuorAppDelegate::applicationHiddenDocumentsDirectory() const {
    const std::string path = directoryPath(NSLibraryDirectory) + "/Private Documents";
    auto& files = NSFileManager::defaultManager();
    bool isDirectory = false;
    if (files.fileExistsAtPath(path, &isDirectory)) {
        // A plain file under this name raises instead, since the folder cannot be created over it.
        if (isDirectory) return path;
        NSException::raise("'Private Documents' exists, and is a file", "Path: " + path);
    }
    NSError error;
    // The error's sentence rides along in the user info, for an alert that names the folder.
    if (!files.createDirectoryAtPath(path, true, &error))
        NSException::raise("Failed creating directory", "[" + path + "], " + error.description(),
                           Dictionary{{NSUnderlyingErrorKey, Value(error.description())}});
    return path;
}

void QuorAppDelegate::setVestionInSettings() {
    const NSBundle& bundle = NSBundle::mainBundle();
    auto& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setObject(Value(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue()), "version");
    defaults.setObject(Value(bundle.objectForInfoDictionaryKey("CFBundleDisplayName").stringValue()), "product");
}
