// The Access module: a database added by picking its file in the remote browser, the form and
// its checks, the log-on that opens the module's home menu, the way down to a table's menu and
// lists and a query's columns, and the object script of its lists, against the fake bridge.

#include <gtest/gtest.h>

#include "Controller/Access/AccessBridgeDataController.h"
#include "Controller/Access/AccessClasses.h"
#include "Controller/Access/AccessDataController.h"
#include "Controller/Access/AccessDetailViewController.h"
#include "Controller/Access/AccessScreenFactory.h"
#include "foundation/CryptoHelper.h"
#include "screens/FileBrowserDialog.h"
#include "screens/ScreenFactory.h"
#include "tests/Controller/ModuleFormTesting.h"

namespace {

constexpr const char* kPath = "C:\\Data\\Northwind.accdb";
constexpr const char* kDatabaseType = "Dornvale.Bridge.Access.Database, Dornvale.Bridge.Access";

// The remote file browser as far as its caller sees it.
class BrowserStub : public BaseViewController, public FileBrowserDialog {
public:
    std::string className() const override { return "BrowserStub"; }
    void initProperties() override {}
};

// Each test gets the Access screens behind the app delegate and a browser scene that only records
// what it was given. Helpers keep the shown list in a member, so showList must run before
// listData, openedForm or any direct use of the list.
class AccessModuleTest : public ModuleFormTest {
protected:
    void SetUp() override {
        ModuleFormTest::SetUp();
        auto factory = std::make_shared<ScreenFactory>();
        factory->setModuleFactory(APP_ACCESS, &AccessScreenFactory::GetScreen);
        std::dynamic_pointer_cast<StelvaneAppDelegate>(delegate())->setScreenRegistry(factory);
        // Class names are looked up globally and outlive a single test, so the check keeps a later
        // SetUp from registering this one again.
        if (!NSClassFromString("MetroDataController"))
            registerClass(Class<Object>::of<TableDataController>("MetroDataController"));
        registerAccessClasses();
        UIStoryboard& board = *UIStoryboard::mainStoryboard();
        // The scene is a factory, so each opening of the browser gets a fresh stub.
        board.registerScene("FileBrowserViewController", [] { return std::make_shared<BrowserStub>(); });
    }
    void TearDown() override {
        // The list is let go before the base tears down what it was shown with.
        list.reset();
        ModuleFormTest::TearDown();
    }

    // The saved databases' list, shown on the device.
    MainCollectionViewControllerPtr showList(const std::string& device = "ipad") {
        // Destroys the old driver before the new one is built. The assignment alone would
        // construct the second while the first was still alive.
        driver.reset();
        driver = std::make_unique<UIDriver>(device);
        list = showMain(*driver, delegate()->GetScreen(SCREEN_ACCESS_SERVER, nullptr));
        return list;
    }
    std::shared_ptr<AccessDataController> listData() const {
        return std::dynamic_pointer_cast<AccessDataController>(list->dataController());
    }
    // A stored database as the form leaves it: passwords encrypted.
    static ServerPtr savedDatabase(const std::string& name, const std::string& password = "ac-s3cret!",
                                   const std::string& databasePassword = "nw-s3cret!") {
        // The file's path goes into the server field, which leaves the database field free for the
        // database password. Both passwords are stored encrypted, the rest as plain text.
        ServerPtr server = Server::Add();
        server->setType(AccessDataController::serverType);
        server->setName(name);
        server->setServer(std::string(kPath));
        server->setUser(std::string("Admin"));
        server->setPassword(CryptoHelper::encrypt(password));
        server->setDatabase(CryptoHelper::encrypt(databasePassword));
        // An ASSERT would not compile here, because it returns without a value and this function
        // returns the record.
        EXPECT_TRUE(server->Save());
        return server;
    }
    // Presses the toolbar action by its name ("add:") as its button does.
    void press(const MainCollectionViewControllerPtr& grid, const std::string& action) {
        performSelector(*grid->dataController(), action, Value());
        driver->settle();
    }
    // The form the list opened last, built and shown.
    std::shared_ptr<AccessDetailViewController> openedForm() {
        std::shared_ptr<DetailForm> opened;
        // The form may open some time after the action, so the condition itself fetches it on each
        // poll. If it never comes, the result is null and the caller has to assert on it.
        EXPECT_TRUE(runUntil([&] { return (opened = list->dataController()->lastDetailViewController()) != nullptr; }))
            << "the form never opened";
        driver->settle();
        return std::dynamic_pointer_cast<AccessDetailViewController>(opened);
    }
    MainCollectionViewControllerPtr list;
};

TEST_F(AccessModuleTest, ADatabaseIsAddedByPickingItsFile) {
    // The phone goes through the browser pushed on the navigation stack. The tablet pass skips
    // that screen and hands the file straight to the list's data controller, which is the
    // browser's delegate.
    for (const std::string device : {"iphone", "ipad"}) {
        SCOPED_TRACE(device);
        // Clears what the previous pass saved; otherwise the tablet pass would find two databases
        // where it expects one.
        for (const ServerPtr& old : Server::GetServer(AccessDataController::serverType)) Server::Delete(old);
        showList(device);
        // A leftover token is planted so that finding none after "add:" proves that the action
        // cleared it, and not that there never was one.
        BridgeCaller::setAppToken("token-of-another-server");
        press(list, "add:");
        // The browser lists the bridge's files under the session token.
        EXPECT_EQ(BridgeCaller::AppToken(), std::nullopt);
        if (device == "iphone") {
            auto browser = std::dynamic_pointer_cast<BrowserStub>(navigation->topViewController());
            ASSERT_TRUE(browser);
            EXPECT_FALSE(browser->saveDialog());
            EXPECT_EQ(browser->defaultFileName(), "*.*");
            EXPECT_EQ(browser->type(), "Access");
            EXPECT_EQ(browser->startupDir(), "");
            EXPECT_EQ(browser->screen()->title, "Open");
            auto file = std::make_shared<FileInfo>("Northwind.accdb", false, nullptr, kPath);
            browser->fileBrowserDelegate()->fileBrowseCompleted(file, *browser);
        } else {
            auto file = std::make_shared<FileInfo>("Northwind.accdb", false, nullptr, kPath);
            // Only fills the delegate method's browser argument; it is never shown.
            BrowserStub stand;
            listData()->fileBrowseCompleted(file, stand);
        }
        auto form = openedForm();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->root()->title(), "Access Database");
        // The outer list holds the form's sections and the inner ones their row titles, so this
        // fixes the grouping as well as the order.
        EXPECT_EQ(titles(*form), (std::vector<std::vector<std::string>>{
                                     {"Name", "Database"}, {"User", "Password", "Database Password"}, {"Save"}}));
        EXPECT_EQ(form->popupContentSize(), (CGSize{600, 430}));
        // Reads the fields back through their bindings. The picked file supplies the name and
        // path, the user starts as "Admin", and both passwords are empty strings rather than nil.
        Value values = Value(Dictionary());
        form->root()->fetchValueUsingBindingsIntoObject(values);
        EXPECT_EQ(values["name"], Value("Northwind.accdb"));
        EXPECT_EQ(values["server"], Value(kPath));
        EXPECT_EQ(values["user"], Value("Admin"));
        EXPECT_EQ(values["password"], Value(""));
        EXPECT_EQ(values["database"], Value(""));
        if (device == "iphone") driver->snap("access-form-iphone.png");

        // Replaces the name taken from the file, "Northwind.accdb", so the saved record shows that
        // typed text wins over the prefilled value.
        typeInto(*form, "Name", "Northwind");
        typeInto(*form, "Password", "ac-s3cret!");
        typeInto(*form, "Database Password", "nw-s3cret!");
        form->onSave(Value());
        driver->settle();
        EXPECT_TRUE(alerts().empty());
        // Back at the list, past the browser on a phone; the new database listed.
        EXPECT_EQ(navigation->topViewController(), list);
        EXPECT_FALSE(list->popupController());
        const std::vector<ServerPtr> saved = Server::GetServer(AccessDataController::serverType);
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0]->name(), "Northwind");
        // The stored fields are optional and encrypted, so they are compared after decryption. The
        // second password is read from the database field.
        EXPECT_EQ(CryptoHelper::decrypt(saved[0]->password().value_or("")), "ac-s3cret!");
        EXPECT_EQ(CryptoHelper::decrypt(saved[0]->database().value_or("")), "nw-s3cret!");
        EXPECT_EQ(list->dataController()->count(), 1u);
        // The row shows name, path and user; neither password appears among the columns.
        EXPECT_EQ(listData()->columnValues(0), (Array{"Northwind", kPath, "Admin"}));
    }
}

TEST_F(AccessModuleTest, SavingChecksNameDuplicateDatabaseAndUserInOrder) {
    savedDatabase("Northwind");
    savedDatabase("Sales");
    showList();
    // The button says how the form was reached: 1 adds a new record, 2 edits the selected one. The
    // change is applied to an otherwise valid record just before saving.
    struct Case {
        std::string name;
        std::uint64_t button;
        std::function<void(Server&)> change;
        std::string message;  // "" when the save passes
    };
    // The first case breaks two fields at once and expects both messages joined in one alert. The
    // cases share one store: "sales" is really saved by the fourth and is still there for the two
    // edits after it.
    const std::vector<Case> cases = {
        {"database and user emptied", 1,
         [](Server& s) {
             s.setName(std::string("New"));
             s.setServer(std::string(""));
             s.setUser(std::nullopt);
         },
         "Database is invalid.\r\nUser is invalid."},
        {"no name", 1, [](Server& s) { s.setName(std::string("")); }, "Name is invalid."},
        {"a saved name", 1, [](Server& s) { s.setName(std::string("Sales")); }, "Duplicate Entry."},
        {"names compare exactly", 1, [](Server& s) { s.setName(std::string("sales")); }, ""},
        {"an edit keeps its own name", 2, [](Server& s) { s.setName(std::string("Northwind")); }, ""},
        {"an edit takes another's", 2, [](Server& s) { s.setName(std::string("Sales")); }, "Duplicate Entry."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts pile up in the recorder, so without this a case would also count those of the
        // cases before it.
        MessageHelper::recorder().clear();
        // Reloads so that the list reflects what earlier cases saved or rolled back before a row
        // is picked.
        list->dataController()->loadData(nullptr);
        list->setSelectedRow(0);  // Northwind
        listData()->setLastClickedButton(c.button);
        // An edit works on the stored record itself, not on a copy, which is why its own name has
        // to be left out of the duplicate check.
        ServerPtr server = c.button == 2 ? list->dataController()->getRowData(0).asObjectOf<Server>() : Server::Add();
        // Valid defaults for a new record, so that only the case's own change can make the save
        // fail.
        if (c.button == 1) {
            server->setName(std::string("Other"));
            server->setServer(std::string(kPath));
            server->setUser(std::string("Admin"));
        }
        c.change(*server);
        const bool saved = listData()->saveRow(Value(server));
        EXPECT_EQ(saved, c.message.empty());
        // The type is expected even after a refused save, so it has to be set before the checks
        // can turn the record away.
        EXPECT_EQ(server->type(), AccessDataController::serverType);
        if (c.message.empty()) {
            EXPECT_TRUE(alerts().empty());
        } else {
            ASSERT_EQ(alerts().size(), 1u);
            EXPECT_EQ(alerts()[0].message, c.message);
            EXPECT_FALSE(alerts()[0].isError);
            // Drops the refused record, or the refused edit of a stored one, so that it does not
            // linger in the context for the next case.
            delegate()->rollbackContext();
        }
        driver->settle();
    }
}

TEST_F(AccessModuleTest, LogOnOpensTheHomeMenu) {
    savedDatabase("Northwind");
    showList();
    // The token from another server must be replaced by the one that this log-on returns, which is
    // checked further down.
    BridgeCaller::setAppToken("token-of-another-server");
    list->selectRow(0);
    list->dataController()->tapOnDisclosure(0);
    // The log-on is answered later, so the test waits for the top screen to change instead of
    // checking it right after the tap.
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() != list; }));
    driver->settle();
    const std::vector<Value> calls = sent("GetToken");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["Type"], Value("Dornvale.Bridge.Access.Connection, Dornvale.Bridge.Access"));
    const Value& parameters = calls[0]["Parameters"];
    // The order is path, user, password, database password and session token. Places 2 and 3
    // travel encrypted, so they are checked below on the fake bridge's decrypted copy.
    ASSERT_EQ(parameters.asArray().size(), 5u);
    EXPECT_EQ(parameters[0], Value(kPath));
    EXPECT_EQ(parameters[1], Value("Admin"));
    EXPECT_EQ(parameters[4], Value(*BridgeCaller::Token()));
    // The fake bridge answered because both passwords decrypted under the session token.
    EXPECT_EQ(bridge.requests()[0].decryptedParameters[2], Value("ac-s3cret!"));
    EXPECT_EQ(bridge.requests()[0].decryptedParameters[3], Value("nw-s3cret!"));
    EXPECT_EQ(BridgeCaller::AppToken(), "e4b07c2f-9a13-4d6e-b5f8-2c0e7a9d1b34");

    auto home = std::dynamic_pointer_cast<MainCollectionViewController>(navigation->topViewController());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->screen()->id, "SCREEN_ACCESS_HOME");
    std::vector<std::string> tiles;
    // The tiles are read by index, so the comparison below covers their order too.
    for (std::uint64_t i = 0; i < home->dataController()->count(); ++i)
        tiles.push_back(home->dataController()->getMenuGridData(i)->Menu);
    EXPECT_EQ(tiles, (std::vector<std::string>{"Tables", "Queries", "Relations", "Forms", "Reports", "Modules", "Macros"}));
    // The list's own record still names the tables list.
    EXPECT_EQ(list->screen()->childscreen, "SCREEN_ACCESS_TABLE");
    driver->snap("access-home.png");
}

// From the log-on down by the rows' and tiles' disclosure controls alone: a table's row opens
// the table's menu, whose lists read the table tapped (and the index tapped); a query's row
// opens its columns.
TEST_F(AccessModuleTest, TapsAloneReachATablesMenuItsListsAndAQuerysColumns) {
    savedDatabase("Northwind");
    showList();
    // Gives null when the top screen is not a grid, so callers that poll during a transition test
    // it before use.
    auto top = [&] { return std::dynamic_pointer_cast<MainCollectionViewController>(navigation->topViewController()); };
    // Taps the disclosure of the row or tile showing the text; the screen it opens loaded.
    auto open = [&](const std::string& text, const std::string& screen, const std::string& title) {
        SCOPED_TRACE(text + " opens " + screen);
        ASSERT_TRUE(driver->runScript("tap view 2000 in text \"" + text + "\""));
        // The right screen id alone is not enough: the rows arrive later, and the next tap needs
        // them. The wait therefore also requires that no progress HUD is up and that the list is
        // not empty.
        ASSERT_TRUE(runUntil([&] {
            auto grid = top();
            return grid && grid->screen()->id == screen && grid->hudCount() == 0 && grid->dataController()->count() > 0;
        }));
        driver->settle();
        EXPECT_EQ(top()->title(), title);
    };
    // What the last call of the service's method was sent after the log-on's token.
    auto parameters = [&](const std::string& service, const std::string& method) {
        // Both the Table and the Query service have a method called Columns, so calls are filtered
        // by type as well as by method name.
        std::vector<Value> calls;
        for (const Value& call : sent(method))
            if (call["Type"] == Value("Dornvale.Bridge.Access." + service + ", Dornvale.Bridge.Access")) calls.push_back(call);
        // Returns a visible marker that makes the caller's comparison fail with a readable text,
        // since back() on an empty vector would be undefined.
        if (calls.empty()) return Array{Value("nothing sent")};
        // Takes the latest call, because a method may have been sent before. The token is checked
        // and cut off: token, "Customers", "PrimaryKey" comes back as "Customers", "PrimaryKey".
        const Array& all = calls.back()["Parameters"].asArray();
        EXPECT_EQ(all.front(), Value(BridgeCaller::AppToken().value_or("")));
        return Array(all.begin() + 1, all.end());
    };
    auto back = [&] {
        ASSERT_TRUE(driver->back());
        driver->settle();
    };

    // An ASSERT inside a lambda leaves only the lambda. This wrapper ends the test as well, so
    // later steps do not run on the wrong screen.
    ASSERT_NO_FATAL_FAILURE(open("Northwind", "SCREEN_ACCESS_HOME", "Home"));
    ASSERT_NO_FATAL_FAILURE(open("Tables", "SCREEN_ACCESS_TABLE", "Tables"));
    ASSERT_NO_FATAL_FAILURE(open("Customers", "SCREEN_ACCESS_TABLE_HOME", "Customers"));
    std::vector<std::string> tiles;
    for (std::uint64_t i = 0; i < top()->dataController()->count(); ++i)
        tiles.push_back(top()->dataController()->getMenuGridData(i)->Menu);
    EXPECT_EQ(tiles, (std::vector<std::string>{"Columns", "Indexes", "Browse"}));
    driver->snap("access-table-menu.png");

    ASSERT_NO_FATAL_FAILURE(open("Columns", "SCREEN_ACCESS_TABLE_COLUMN", "Columns"));
    // The table name comes from the row tapped two screens up; the tile tapped in between adds no
    // parameter.
    EXPECT_EQ(parameters("Table", "Columns"), (Array{"Customers"}));
    ASSERT_NO_FATAL_FAILURE(back());
    ASSERT_NO_FATAL_FAILURE(open("Indexes", "SCREEN_ACCESS_TABLE_INDEX", "Indexes"));
    EXPECT_EQ(parameters("Table", "Indexes"), (Array{"Customers"}));
    ASSERT_NO_FATAL_FAILURE(open("PrimaryKey", "SCREEN_ACCESS_INDEX_COUMN", "PrimaryKey"));
    // The table goes first and the index second, the reverse of the key order that the script call
    // uses for an index.
    EXPECT_EQ(parameters("Table", "IndexColumns"), (Array{"Customers", "PrimaryKey"}));
    // Two steps back: from the index's columns to the index list, then to the table's menu with
    // its Browse tile.
    ASSERT_NO_FATAL_FAILURE(back());
    ASSERT_NO_FATAL_FAILURE(back());
    ASSERT_NO_FATAL_FAILURE(open("Browse", "SCREEN_ACCESS_TABLE_BROWSE", "Browse"));
    EXPECT_EQ(parameters("Table", "Browse"), (Array{"Customers"}));
    EXPECT_TRUE(driver->viewWithText("Alfreds Futterkiste"));
    driver->snap("access-table-browse.png");

    // The house button goes back to the module's home menu.
    ASSERT_TRUE(driver->runScript("tap view 12"));
    ASSERT_TRUE(runUntil([&] { return top() && top()->screen()->id == "SCREEN_ACCESS_HOME"; }));
    driver->settle();
    ASSERT_NO_FATAL_FAILURE(open("Queries", "SCREEN_ACCESS_QUERY", "Queries"));
    ASSERT_NO_FATAL_FAILURE(open("Active Customers", "SCREEN_ACCESS_QUERY_COLUMN", "Active Customers"));
    // The same method name as for a table's columns, but sent to the Query service with the
    // query's name.
    EXPECT_EQ(parameters("Query", "Columns"), (Array{"Active Customers"}));
    EXPECT_TRUE(driver->viewWithText("CompanyName"));
}

TEST_F(AccessModuleTest, ARefusedLogOnStaysOnTheList) {
    // The password is encrypted correctly but is the wrong one, so the refusal comes from the
    // bridge's answer and not from a failed decryption.
    savedDatabase("Northwind", "wrong");
    showList();
    BridgeCaller::setAppToken("token-of-another-server");
    list->selectRow(0);
    list->dataController()->tapOnDisclosure(0);
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    driver->settle();
    EXPECT_EQ(alerts()[0].message, "Not a valid password.");
    // The old token is gone even though no new one was issued, so a failed log-on does not leave
    // the app using another server's token.
    EXPECT_EQ(BridgeCaller::AppToken(), std::nullopt);
    EXPECT_EQ(navigation->topViewController(), list);
}

TEST_F(AccessModuleTest, ScriptSendsTheKeysAndEntityAndOpensTheStudio) {
    // The steps are the screens passed between the saved databases and the list under test. The
    // parameters are those expected after the token: an array of keys, then the entity name.
    struct Case {
        std::string name;
        std::vector<Step> above;
        std::string list;
        Value parameters;
    };
    // Uses "Orders" where the index rows say "Customers", so the two possible sources of the table
    // name give different results.
    const Step tables{"SCREEN_ACCESS_TABLE", {{"Table", Value("Orders")}}};
    const std::vector<Case> cases = {
        {"table", {}, "SCREEN_ACCESS_TABLE", Value::array({Value::array({"Customers"}), "TABLE"})},
        // The index's table comes from the tables list, not from the index row ("Customers").
        {"index", {tables}, "SCREEN_ACCESS_TABLE_INDEX", Value::array({Value::array({"PrimaryKey", "Orders"}), "INDEX"})},
        {"relation", {}, "SCREEN_ACCESS_RELATION", Value::array({Value::array({"CustomersOrders"}), "RELATION"})},
        {"macro", {}, "SCREEN_ACCESS_MACRO", Value::array({Value::array({"AutoExec"}), "MACRO"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver = std::make_unique<UIDriver>("ipad");
        // Builds the parents from the database list downwards. With no steps the database node
        // itself is the list's parent.
        ParentPtr above = rows.chain(c.above, rows.node({SCREEN_ACCESS_SERVER, {}}, nullptr));
        ScreenDataPtr screen = delegate()->GetScreen(c.list, above);
        auto grid = showMain(*driver, screen, above);
        // The script action is tested on the bridge-backed controller, so the test first makes
        // sure that the factory chose that one.
        ASSERT_TRUE(std::dynamic_pointer_cast<AccessBridgeDataController>(grid->dataController()));
        // The list's first page, its first row tapped.
        ASSERT_TRUE(runUntil([&] { return grid->dataController()->count() > 0 && grid->hudCount() == 0; }));
        driver->settle();
        grid->selectRow(0);
        // Forgets the requests that loaded the list, so that the first one recorded after the
        // press is the script call. It has to come after the page has loaded.
        bridge.clearRequests();
        press(grid, "script:");
        // Waits for the answer as well as the request: the HUD is gone only once the reply has
        // been handled, and the studio opens from that reply.
        ASSERT_TRUE(runUntil([&] { return bridge.requestCount() >= 1 && grid->hudCount() == 0; }));
        driver->settle();
        const std::vector<Value> calls = sent("Script");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(bridge.requests()[0].path, "/api/Bridge");
        EXPECT_EQ(calls[0]["Type"], Value(kDatabaseType));
        const Array& parameters = calls[0]["Parameters"].asArray();
        ASSERT_EQ(parameters.size(), 3u);
        EXPECT_EQ(parameters[0], Value(kAppToken));
        // Leaves out the token, checked just above, and compares the rest as one nested value, for
        // example [["Customers"], "TABLE"].
        EXPECT_EQ(Value(Array(parameters.begin() + 1, parameters.end())), c.parameters);
        ASSERT_TRUE(studio());
        EXPECT_EQ(studio()->handedOver(), Value("-- Access script from the fake bridge"));
    }
}

TEST_F(AccessModuleTest, ScriptWithoutARowOrAKeySendsNothing) {
    driver = std::make_unique<UIDriver>("ipad");
    ParentPtr above = rows.node({SCREEN_ACCESS_SERVER, {}}, nullptr);
    auto grid = showMain(*driver, delegate()->GetScreen("SCREEN_ACCESS_TABLE", above), above);
    ASSERT_TRUE(runUntil([&] { return grid->dataController()->count() > 0 && grid->hudCount() == 0; }));
    driver->settle();
    // Nothing selected: nothing happens, not even a question.
    bridge.clearRequests();
    // Clearing the requests before this press lets the single count at the end cover both presses.
    press(grid, "script:");
    EXPECT_TRUE(alerts().empty());
    // A row without its key cell: the bridge reads keys by place, so nothing goes.
    ParentPtr keyless = rows.node({"SCREEN_ACCESS_TABLE", {{"Owner", Value("admin")}}}, above);
    // Columns and rows are both taken from the keyless node, so the grid has no Table column at
    // all and not merely an empty cell.
    grid->dataController()->setTable(keyless->dataController()->table());
    grid->dataController()->setRows(keyless->dataController()->rows());
    grid->selectRow(0);
    press(grid, "script:");
    ASSERT_EQ(alerts().size(), 1u);
    // The message names the missing key column, Table, and is the only alert because the press
    // without a selection raised none.
    EXPECT_EQ(alerts()[0].message, "No value for Table.");
    driver->pressAlertButton(0);
    EXPECT_EQ(bridge.requestCount(), 0u);
    // The grid is still on top, so no studio was opened for a script that was never requested.
    EXPECT_EQ(navigation->topViewController(), grid);
}

}  // namespace
