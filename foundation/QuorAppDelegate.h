#pragma once

// The application delegate: the one object every subsystem reaches, through
// ApplicationDelegate(), for the user's preferences, the current look, the object store, the
// screen lookup, the visible screen and the bridge addresses. This base holds what does not
// depend on this application; StelvaneAppDelegate adds the object-store stack and the screen
// lookup.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/ColorPalette.h"
#include "foundation/Preferences.h"
#include "platform/foundation/Value.h"
#include "platform/store/NSManagedObjectContext.h"
#include "platform/store/NSManagedObjectModel.h"
#include "platform/store/NSPersistentStoreCoordinator.h"
#include "platform/ui/UIApplication.h"

class Theme;
class ScreenData;
class Parent;
class TableDataController;
class UIViewController;

class QuorAppDelegate : public UIApplicationDelegate, public std::enable_shared_from_this<QuorAppDelegate> {
public:
    virtual ~QuorAppDelegate() = default;

    // The delegate of the running application. The process entry installs it; until one is
    // installed (or after nullptr is installed) the first call makes a StelvaneAppDelegate.
    static std::shared_ptr<QuorAppDelegate> ApplicationDelegate();
    static void setApplicationDelegate(std::shared_ptr<QuorAppDelegate> delegate);

    // Host of the maker's web site.
    static constexpr const char* siteHost = "stelvane.example.com";
    // Where the maker's web site is: "http://" and siteHost unless set otherwise (a local
    // server for tests, $STELVANE_SITE for the application); "" goes back to that. Main queue
    // only, like the delegate: the screens build these addresses there.
    static std::string siteAddress();
    static void setSiteAddress(std::string address);
    // "<site>/main/<path>", the path appended unchanged. The secure form is the same.
    static std::string getUrl(const std::string& path);
    static std::string getSecureUrl(const std::string& path) { return getUrl(path); }
    // "<site>/process/<path>". The secure form is the same.
    static std::string getProcessUrl(const std::string& path);
    static std::string getProcessSecureUrl(const std::string& path) { return getProcessUrl(path); }
    // A new, empty folder for building a file before it replaces another, on the volume of
    // the home; "" when it cannot be made.
    static std::string URLForTemporaryFolder();

    // ----- Shared state -----

    const PreferencesPtr& currentPreferences() const { return currentPreferences_; }
    void setCurrentPreferences(PreferencesPtr preferences) { currentPreferences_ = std::move(preferences); }
    // The current look; set by the start-up.
    const std::shared_ptr<Theme>& currentStyle() const { return currentStyle_; }
    void setCurrentStyle(std::shared_ptr<Theme> style) { currentStyle_ = std::move(style); }
    // The help-video list: dictionaries with "name" and "url"; Nil until the list arrived.
    const Value& videoLinks() const { return videoLinks_; }
    void setVideoLinks(Value links) { videoLinks_ = std::move(links); }
    // The current bridge's single-call and table-call addresses; set by the bridge client.
    const std::string& urlBridge() const { return urlBridge_; }
    void setUrlBridge(std::string url) { urlBridge_ = std::move(url); }
    const std::string& urlBridgeMatrix() const { return urlBridgeMatrix_; }
    void setUrlBridgeMatrix(std::string url) { urlBridgeMatrix_ = std::move(url); }

    // The visible view controller of the window's navigation controller, as the interface
    // layer reports it (setVisibleViewControllerSource); nullptr before it does.
    std::shared_ptr<UIViewController> currentViewController() const;
    void setVisibleViewControllerSource(std::function<std::shared_ptr<UIViewController>()> source) {
        visibleViewControllerSource_ = std::move(source);
    }

    // ----- Object store -----

    // The base has no store; StelvaneAppDelegate makes each part on first use.
    virtual std::shared_ptr<const NSManagedObjectModel> managedObjectModel() { return nullptr; }
    virtual NSPersistentStoreCoordinatorPtr persistentStoreCoordinator() { return nullptr; }
    virtual NSManagedObjectContextPtr managedObjectContext() { return nullptr; }
    // Saves the context when it has changes. A failed save shows the error's description as
    // an error alert and answers false; the changes stay until the next save or roll-back.
    // Without a context (no store) it answers false.
    bool saveContext();
    // Discards the context's unsaved changes.
    void rollbackContext();

    // ----- Screens -----

    // The base answers nil.
    virtual std::shared_ptr<ScreenData> GetScreen(const std::string& screenId, const std::shared_ptr<Parent>& parent);
    // The base does nothing.
    virtual void showShareMenu(const std::shared_ptr<TableDataController>& dataController);

    // ----- Look -----

    // The theme colour named by the bartheme preference ("Default" meaning the image theme),
    // by imagetheme, and always "Grey" for tiles.
    ColorComponents barColor() const;
    ColorComponents imageColor() const;
    ColorComponents tilesColor() const;

    bool cloudAvailable() const { return false; }

    // ----- Folders -----

    // <home>/Documents.
    virtual std::string applicationDocumentsDirectory() const;
    // <home>/Library/Private Documents, created on first use. Raises "'Private Documents'
    // exists, and is a file" when a file is in the way, "Failed creating directory" when it
    // cannot be made.
    virtual std::string applicationHiddenDocumentsDirectory() const;

    // Writes "version" and "product" from the bundle into the user defaults, without forcing
    // them to disk.
    void setVestionInSettings();

private:
    PreferencesPtr currentPreferences_;
    std::shared_ptr<Theme> currentStyle_;
    Value videoLinks_;
    std::string urlBridge_;
    std::string urlBridgeMatrix_;
    std::function<std::shared_ptr<UIViewController>()> visibleViewControllerSource_;
};
