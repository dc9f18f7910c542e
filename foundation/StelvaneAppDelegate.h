#pragma once

// The application's delegate: the start-up, the object-store stack (the "Stelvane" model, the
// store file "Stelvane.sqlite" in the private documents folder, one main-thread context), the
// screen lookup through the screen framework's registry, the help-video list and the export
// menu.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ExportMenuMaker.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/ScreenRegistry.h"
#include "platform/ui/UIApplication.h"

class NSException;
class QueryStudioViewController;

class StelvaneAppDelegate : public QuorAppDelegate {
public:
    static std::shared_ptr<StelvaneAppDelegate> ApplicationDelegate();

    static constexpr const char* storeFileName = "Stelvane.sqlite";
    // The application's identifier in the application store.
    static std::string getAppid() { return "1000000000"; }
    // The address of the user guide ("Products/Stelvane/Downloads/latest/Stelvane%20User%20Guide.pdf"
    // on the maker's site).
    static std::string helpUrl();
    // Opens the user guide's address in the system browser; the settings form's help calls it.
    static void openHelp();

    // ----- Life cycle -----

    // The start-up, on the main thread, in this order: the crash handlers; the rating prompt's
    // settings; a new Preferences as currentPreferences, with its defaults registered; the
    // default theme as currentStyle; the launch counted by the rating prompt; the launch screen
    // held for 1.0 s (scaled by the time scale); the status bar (hidden unless `statusbar`,
    // light content); "version" and "product" written and forced to disk; the error stream
    // into the debug log when `debug` is on; the help-video list requested. Answers true.
    bool didFinishLaunchingWithOptions(UIApplication& application) override;
    // Reported to the rating prompt; the other life-cycle events do nothing.
    void applicationWillEnterForeground(UIApplication& application) override;

    // The main window, made by the interface loader on first use.
    UIWindowPtr window() const override;
    void setWindow(UIWindowPtr window) { window_ = std::move(window); }
    // What makes the main window with its first screen (the interface resource).
    void setInterfaceLoader(std::function<UIWindowPtr()> loader) { interfaceLoader_ = std::move(loader); }
    // Hears the name of each start-up step as it begins.
    void setLaunchObserver(std::function<void(const std::string& step)> observer) { launchObserver_ = std::move(observer); }

    // ----- Object store, each made on first use -----

    std::shared_ptr<const NSManagedObjectModel> managedObjectModel() override;
    // Opens the store file, migrating one of an earlier model version. When the store cannot
    // be added, or its folder cannot be made, an error alert says why and the coordinator is
    // answered without a store: the file is left as it was, for a later fix.
    NSPersistentStoreCoordinatorPtr persistentStoreCoordinator() override;
    NSManagedObjectContextPtr managedObjectContext() override;

    // ----- Screens -----

    // What the registered screen registry answers for the same arguments; nil before the
    // screen framework registered one.
    std::shared_ptr<ScreenData> GetScreen(const std::string& screenId, const std::shared_ptr<Parent>& parent) override;
    void setScreenRegistry(std::shared_ptr<ScreenRegistry> registry) { screenRegistry_ = std::move(registry); }

    // ----- Help videos -----

    // A GET of a JSON document: calls `datareceived` on the main queue with the parsed answer,
    // or an empty array when the request failed. The bridge client registers its own.
    using JSONGet = std::function<void(const std::string& url, std::function<void(const Value&)> datareceived)>;
    void setSimpleJSONGet(JSONGet get) { simpleJSONGet_ = std::move(get); }
    // Requests getProcessUrl("api/link/videos"); a non-empty array becomes videoLinks, anything
    // else leaves them as they were. Nothing is requested before a JSONGet is registered.
    void getVideoLinks();

    // ----- Export menu -----

    // Opens the export menu over the data controller's grid through the registered maker; the
    // data source and controller made stay held until the next menu replaces them.
    void showShareMenu(const std::shared_ptr<TableDataController>& dataController) override;
    void setExportMenuMaker(std::shared_ptr<ExportMenuMaker> maker) { exportMenuMaker_ = std::move(maker); }
    const std::shared_ptr<TableReportDataSource>& reportDataSource() const { return reportDataSource_; }
    const std::shared_ptr<ReportController>& reportController() const { return reportController_; }

    // ----- Held for others -----

    // Query studios with a statement running or a reply to show, each held until it lets go,
    // so a second studio never drops the first one's reply. The last one held, or nullptr.
    std::shared_ptr<QueryStudioViewController> asyncQueryViewController() const {
        return asyncQueryViewControllers_.empty() ? nullptr : asyncQueryViewControllers_.back();
    }
    const std::vector<std::shared_ptr<QueryStudioViewController>>& asyncQueryViewControllers() const {
        return asyncQueryViewControllers_;
    }
    // Holds the studio (once); nullptr lets every studio go.
    void setAsyncQueryViewController(std::shared_ptr<QueryStudioViewController> controller);
    void releaseAsyncQueryViewController(const QueryStudioViewController* controller);
    std::int64_t currentOrientation() const { return currentOrientation_; }
    void setCurrentOrientation(std::int64_t orientation) { currentOrientation_ = orientation; }

private:
    // The alert's text for the exception of applicationHiddenDocumentsDirectory: which folder,
    // and why it could not be made.
    std::string folderFailure(const NSException& exception) const;

    void launchStep(const char* step);

    mutable UIWindowPtr window_;
    std::function<UIWindowPtr()> interfaceLoader_;
    std::function<void(const std::string&)> launchObserver_;
    std::shared_ptr<ExportMenuMaker> exportMenuMaker_;
    std::shared_ptr<TableReportDataSource> reportDataSource_;
    std::shared_ptr<ReportController> reportController_;
    std::shared_ptr<const NSManagedObjectModel> managedObjectModel_;
    NSPersistentStoreCoordinatorPtr persistentStoreCoordinator_;
    NSManagedObjectContextPtr managedObjectContext_;
    std::shared_ptr<ScreenRegistry> screenRegistry_;
    JSONGet simpleJSONGet_;
    std::vector<std::shared_ptr<QueryStudioViewController>> asyncQueryViewControllers_;
    std::int64_t currentOrientation_ = 0;
};
