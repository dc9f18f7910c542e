#include "app/ApplicationEntry.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "Controller/Access/AccessClasses.h"
#include "Controller/Access/AccessQueryDataController.h"
#include "Controller/Access/AccessScreenFactory.h"
#include "Controller/DB2/DB2BridgeDataController.h"
#include "Controller/DB2/DB2QueryDataController.h"
#include "Controller/DB2/DB2ScreenFactory.h"
#include "Controller/MySql/MySqlBridgeDataController.h"
#include "Controller/MySql/MySqlDesignerClasses.h"
#include "Controller/MySql/MySqlQueryDataController.h"
#include "Controller/MySql/MySqlScreenFactory.h"
#include "Controller/Oracle/OracleBridgeDataController.h"
#include "Controller/Oracle/OracleDesignerClasses.h"
#include "Controller/Oracle/OracleQueryDataController.h"
#include "Controller/Oracle/OracleScreenFactory.h"
#include "Controller/PostgreSql/PostgreSqlBridgeDataController.h"
#include "Controller/PostgreSql/PostgreSqlQueryDataController.h"
#include "Controller/PostgreSql/PostgreSqlScreenFactory.h"
#include "Controller/QueryStudio/QueryStudioClasses.h"
#include "Controller/SqlServer/SqlServerBridgeDataController.h"
#include "Controller/SqlServer/SqlServerDesignerClasses.h"
#include "Controller/SqlServer/SqlServerQueryDataController.h"
#include "Controller/SqlServer/SqlServerScreenFactory.h"
#include "Controller/TFS/TFSClasses.h"
#include "Controller/TFS/TFSScreenFactory.h"
#include "Controller/VisualStudio/VisualStudioClasses.h"
#include "Controller/VisualStudio/VisualStudioScreenFactory.h"
#include "Controller/Windows/WindowsClasses.h"
#include "Controller/Windows/WindowsScreenFactory.h"
#include "app/DatabaseServerClasses.h"
#include "app/MainInterface.h"
#include "app/ScreenScriptCommand.h"
#include "app/SimpleJSONGet.h"
#include "forms/DetailFormClasses.h"
#include "platform/dispatch/ProcessEnd.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/ui/UIApplicationMain.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIStoryboard.h"
#include "reports/chartscreens/ChartHostViewController1.h"
#include "reports/exportscreens/GridExportMenuMaker.h"
#include "screens/ScreenClasses.h"
#include "screens/ScreenConstants.h"
#include "screens/ScreenFactory.h"
#include "screens/cloud/CloudDocumentStore.h"
#include "webserver/listener/Listener.h"

std::shared_ptr<StelvaneAppDelegate> ApplicationEntry::makeDelegate() {
    auto delegate = std::make_shared<StelvaneAppDelegate>();
    delegate->setInterfaceLoader(&MainInterface::load);
    std::weak_ptr<StelvaneAppDelegate> weak = delegate;
    delegate->setVisibleViewControllerSource([weak]() -> UIViewControllerPtr {
        auto strong = weak.lock();
        UINavigationController* navigation = strong ? MainInterface::navigationController(strong->window()) : nullptr;
        return navigation ? navigation->visibleViewController() : nullptr;
    });
    delegate->setSimpleJSONGet(&SimpleJSONGet);
    auto registry = std::make_shared<ScreenFactory>();
    registry->setModuleFactory(APP_WINDOWS, &WindowsScreenFactory::GetScreen);
    registry->setModuleFactory(APP_TFS, &TFSScreenFactory::GetScreen);
    registry->setModuleFactory(APP_VISUALSTUDIO, &VisualStudioScreenFactory::GetScreen);
    registry->setModuleFactory(APP_ACCESS, &AccessScreenFactory::GetScreen);
    registry->setModuleFactory(APP_MYSQL, &MySqlScreenFactory::GetScreen);
    registry->setModuleFactory(APP_POSTGRESQL, &PostgreSqlScreenFactory::GetScreen);
    registry->setModuleFactory(APP_SQLSERVER, &SqlServerScreenFactory::GetScreen);
    registry->setModuleFactory(APP_ORACLE, &OracleScreenFactory::GetScreen);
    registry->setModuleFactory(APP_DB2, &DB2ScreenFactory::GetScreen);
    delegate->setScreenRegistry(registry);
    CloudDocumentStore::registerAtStartUp();
    delegate->setExportMenuMaker(std::make_shared<GridExportMenuMaker>());
    registerScreenClasses();
    registerDetailFormClasses();
    registerDatabaseServerClasses();
    registerScreenScenes(*UIStoryboard::mainStoryboard());
    ChartHostViewController1::registerDrillDownPresenter();
    registerWindowsClasses();
    registerTFSClasses();
    registerTFSScenes(*UIStoryboard::mainStoryboard());
    registerVisualStudioClasses();
    registerVisualStudioScenes(*UIStoryboard::mainStoryboard());
    registerQueryStudioScenes(*UIStoryboard::mainStoryboard());
    // The studio's data side of each module, named by the modules' "SCREEN_QUERY_STUDIO".
    registerClass(Class<Object>::of<MySqlQueryDataController>("MySqlQueryDataController"));
    registerClass(Class<Object>::of<PostgreSqlQueryDataController>("PostgreSqlQueryDataController"));
    registerClass(Class<Object>::of<SqlServerQueryDataController>("SqlServerQueryDataController"));
    registerClass(Class<Object>::of<OracleQueryDataController>("OracleQueryDataController"));
    registerClass(Class<Object>::of<DB2QueryDataController>("DB2QueryDataController"));
    registerClass(Class<Object>::of<AccessQueryDataController>("AccessQueryDataController"));
    MySqlBridgeDataController::registerAtStartUp();
    PostgreSqlBridgeDataController::registerAtStartUp();
    SqlServerBridgeDataController::registerAtStartUp();
    OracleBridgeDataController::registerAtStartUp();
    DB2BridgeDataController::registerAtStartUp();
    ScreenScriptCommand::registerAtStartUp();
    registerSqlServerDesignerClasses(*UIStoryboard::mainStoryboard());
    registerMySqlDesignerClasses(*UIStoryboard::mainStoryboard());
    registerOracleDesignerClasses(*UIStoryboard::mainStoryboard());
    registerAccessClasses();
    QuorAppDelegate::setApplicationDelegate(delegate);
    return delegate;
}

void ApplicationEntry::applyEnvironment() {
    if (const char* site = std::getenv("STELVANE_SITE"); site && *site) QuorAppDelegate::setSiteAddress(site);
    // The address the build output is posted back to, where the machine's interfaces give
    // none a bridge on this host could reach (scripted runs: "127.0.0.1").
    if (const char* address = std::getenv("STELVANE_LISTENER_ADDRESS"); address && *address)
        Listener::setAddressSource([text = std::string(address)] { return text; });
    if (const char* scale = std::getenv("STELVANE_TIME_SCALE"); scale && *scale) {
        char* end = nullptr;
        const double factor = std::strtod(scale, &end);
        if (end && *end == '\0') TimeScale::setFactor(factor);
        else std::fprintf(stderr, "stelvane: STELVANE_TIME_SCALE is not a number: %s\n", scale);
    }
}

int ApplicationEntry::main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) != "--version") continue;
        const NSBundle& bundle = NSBundle::mainBundle();
        std::printf("%s %s\n", bundle.objectForInfoDictionaryKey("CFBundleDisplayName").stringValue().c_str(),
                    bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue().c_str());
        return 0;
    }
    applyEnvironment();
    const int status = UIApplicationMain(argc, argv, makeDelegate());
    // What showed a stand-in instead of its own picture, for whoever ran it to see.
    for (const std::string& name : UIImage::missingImageNames()) std::fprintf(stderr, "missing image: %s\n", name.c_str());
    // Replies still being loaded or read must not run on while exit() tears down what they use.
    ProcessEnd::exit(status);
}
