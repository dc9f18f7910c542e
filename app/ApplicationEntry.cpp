/*
 * Takes the process from its arguments to its exit status. main() answers --version by itself;
 * otherwise it applies the environment, starts the memory monitoring, builds the delegate and runs
 * the platform's loop. makeDelegate() creates one screen registry and gives it both to the
 * delegate and to each module, so the modules fill the same object that later answers screen
 * lookups. The environment is read before the delegate is built, so the settings are in place for
 * whatever that sets up.
 */
#include "app/ApplicationEntry.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "Controller/Access/AccessModule.h"
#include "Controller/DB2/DB2Module.h"
#include "Controller/MySql/MySqlModule.h"
#include "Controller/Oracle/OracleModule.h"
#include "Controller/PostgreSql/PostgreSqlModule.h"
#include "Controller/QueryStudio/QueryStudioModule.h"
#include "Controller/SqlServer/SqlServerModule.h"
#include "Controller/TFS/TFSModule.h"
#include "Controller/VisualStudio/VisualStudioModule.h"
#include "Controller/Windows/WindowsModule.h"
#include "app/DatabaseServerClasses.h"
#include "app/MainInterface.h"
#include "app/ScreenScriptCommand.h"
#include "app/SimpleJSONGet.h"
#include "forms/DetailFormClasses.h"
#include "platform/dispatch/ProcessEnd.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/ui/MemoryPressure.h"
#include "platform/ui/UIApplicationMain.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIStoryboard.h"
#include "reports/chartscreens/ChartHostViewController1.h"
#include "reports/exportscreens/GridExportMenuMaker.h"
#include "screens/ScreenClasses.h"
#include "screens/ScreenFactory.h"
#include "screens/cloud/CloudDocumentStore.h"
#include "webserver/listener/Listener.h"

// The new delegate is installed as the application delegate only in the last step, when its
// registry has been filled. A registration call that asked QuorAppDelegate for the delegate
// earlier would not get this one.
std::shared_ptr<StelvaneAppDelegate> ApplicationEntry::makeDelegate() {
    auto delegate = std::make_shared<StelvaneAppDelegate>();
    delegate->setInterfaceLoader(&MainInterface::load);
    // The callback below is stored in the delegate itself. Capturing the shared pointer there
    // would make the delegate own itself, and it would never be freed.
    std::weak_ptr<StelvaneAppDelegate> weak = delegate;
    delegate->setVisibleViewControllerSource([weak]() -> UIViewControllerPtr {
        auto strong = weak.lock();
        // The answer is null at whichever step fails: the delegate is gone, it has no window, or
        // the window's root is not a navigation controller.
        UINavigationController* navigation = strong ? MainInterface::navigationController(strong->window()) : nullptr;
        return navigation ? navigation->visibleViewController() : nullptr;
    });
    delegate->setSimpleJSONGet(&SimpleJSONGet);
    auto registry = std::make_shared<ScreenFactory>();
    delegate->setScreenRegistry(registry);
    CloudDocumentStore::registerAtStartUp();
    delegate->setExportMenuMaker(std::make_shared<GridExportMenuMaker>());
    registerScreenClasses();
    registerDetailFormClasses();
    registerDatabaseServerClasses();
    // The same storyboard from which MainInterface::load() takes the first scene, so the scenes
    // are added here, before the interface is loaded.
    registerScreenScenes(*UIStoryboard::mainStoryboard());
    ChartHostViewController1::registerDrillDownPresenter();
    ScreenScriptCommand::registerAtStartUp();
    // Each module folder puts its screens, classes, scenes and data controllers in place.
    WindowsModule::registerModule(*registry);
    TFSModule::registerModule(*registry);
    VisualStudioModule::registerModule(*registry);
    QueryStudioModule::registerModule(*registry);
    AccessModule::registerModule(*registry);
    MySqlModule::registerModule(*registry);
    PostgreSqlModule::registerModule(*registry);
    SqlServerModule::registerModule(*registry);
    OracleModule::registerModule(*registry);
    DB2Module::registerModule(*registry);
    QuorAppDelegate::setApplicationDelegate(delegate);
    return delegate;
}

void ApplicationEntry::applyEnvironment() {
    // Unset and empty count alike for the three variables read here: the setting is left as it
    // was.
    if (const char* site = std::getenv("STELVANE_SITE"); site && *site) QuorAppDelegate::setSiteAddress(site);
    // The address the build output is posted back to, where the machine's interfaces give
    // none a bridge on this host could reach (scripted runs: "127.0.0.1").
    if (const char* address = std::getenv("STELVANE_LISTENER_ADDRESS"); address && *address)
        Listener::setAddressSource([text = std::string(address)] { return text; });
    if (const char* scale = std::getenv("STELVANE_TIME_SCALE"); scale && *scale) {
        char* end = nullptr;
        const double factor = std::strtod(scale, &end);
        // The whole text has to be a number, so the parse must have stopped at the closing zero
        // byte. "2" sets the factor 2; "2x" stops at the x, is logged and leaves the scale
        // unchanged.
        if (end && *end == '\0') TimeScale::setFactor(factor);
        else logLine(std::string("stelvane: STELVANE_TIME_SCALE is not a number: ") + scale);
    }
}

int ApplicationEntry::main(int argc, char** argv) {
    // Starts at 1 because argv[0] is the program. --version is found at any position, and the
    // return comes before any setting is applied or any delegate made.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) != "--version") continue;
        const NSBundle& bundle = NSBundle::mainBundle();
        std::printf("%s %s\n", bundle.objectForInfoDictionaryKey("CFBundleDisplayName").stringValue().c_str(),
                    bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue().c_str());
        return 0;
    }
    applyEnvironment();
    // Its trigger comes a few seconds later, from its own thread.
    MemoryPressure::startMonitoring();
    // The status is held back, not returned at once, so that the missing images can be logged
    // before the process ends with it.
    const int status = UIApplicationMain(argc, argv, makeDelegate());
    // What showed a stand-in instead of its own picture, for whoever ran it to see.
    for (const std::string& name : UIImage::missingImageNames()) logLine("missing image: " + name);
    // Replies still being loaded or read must not run on while exit() tears down what they use.
    ProcessEnd::exit(status);
}
