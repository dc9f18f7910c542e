#pragma once

// The saved-server lists of the database modules as the application has them: the real
// registry record of each list, its list controller and form registered by name, the real
// grid and forms; the module's first screen is a plain tile screen, so that following the
// list's segue needs no module screens. The store file is read with the sqlite3 command.

#include <string>
#include <vector>

#include "Controller/Modules/DatabaseServerDataController.h"
#include "Controller/Modules/DatabaseServerDetailViewController.h"
#include "app/DatabaseServerClasses.h"
#include "forms/DetailFormClasses.h"
#include "foundation/CryptoHelper.h"
#include "foundation/Util.h"
#include "screens/ScreenFactory.h"
#include "tests/foundation/StoreHome.h"
#include "tests/screens/GridTesting.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/fakebridge/PasswordDecryption.h"

// The registry of the application, the modules' first screens answered with tiles.
class SavedServerRegistry : public ScreenFactory {
public:
    ScreenDataPtr GetScreen(const std::string& screenId, const ParentPtr& parent) override {
        for (const char* first : {"SCREEN_MYSQL_HOME", "SCREEN_POSTGRESQL_HOME", "SCREEN_ORACLE_USERS",
                                  "SCREEN_DB2_SCREEN_DB2_SCHEMA", "SCREEN_SQLSERVER_HOME"}) {
            if (screenId != first) continue;
            auto screen = std::make_shared<BridgeScreenData>();
            screen->id = screenId;
            screen->title = "First screen";
            screen->dataController = Class<BaseDataController>::named("TileData");
            screen->rowView = Class<RowViewContoller>::named("GenericRowViewController");
            return screen;
        }
        return ScreenFactory::GetScreen(screenId, parent);
    }
};

class DatabaseServerTest : public GridScreenTest {
protected:
    void SetUp() override {
        GridScreenTest::SetUp();
        registerDetailFormClasses();
        registerDatabaseServerClasses();
        std::dynamic_pointer_cast<StelvaneAppDelegate>(delegate())->setScreenRegistry(std::make_shared<SavedServerRegistry>());
    }

    // The module's list on the window, loaded.
    MainCollectionViewControllerPtr showList(UIDriver& driver, const std::string& screenId) {
        return showMain(driver, delegate()->GetScreen(screenId, nullptr));
    }
    static std::shared_ptr<DatabaseServerDataController> listOf(const MainCollectionViewControllerPtr& grid) {
        return std::dynamic_pointer_cast<DatabaseServerDataController>(grid->dataController());
    }
    static std::shared_ptr<DatabaseServerDetailViewController> formOf(const MainCollectionViewControllerPtr& grid) {
        return std::dynamic_pointer_cast<DatabaseServerDetailViewController>(grid->dataController()->lastDetailViewController());
    }
    // A stored server of the type.
    static ServerPtr savedServer(const std::string& name, std::int64_t type, const std::function<void(Server&)>& fill = {}) {
        ServerPtr server = Server::Add();
        Util::initObjectWithEmptyString(*server);
        server->setName(name);
        server->setType(type);
        if (fill) fill(*server);
        EXPECT_TRUE(server->Save());
        return server;
    }
    std::string store(const std::string& sql, bool write = false) const {
        return StoreHome::sqlite3Tool(home() + "/Library/Private Documents/Stelvane.sqlite", sql, write);
    }
    // The stored password as a reader of the format apart from the application's decrypts it
    // with the application's key; nullopt when it does not read.
    static std::optional<std::string> readerDecrypt(const std::string& stored) { return decryptPassword(stored, "Qm7rTwk2PxLdv9Z"); }
};
