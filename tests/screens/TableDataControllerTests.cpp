// The bridge table data controller against the fake bridge: what a page request carries, the
// page arithmetic of the paging words, what replies do to the rows and pickers, search, the
// title and opening a row's child screen.

#include <gtest/gtest.h>

#include "foundation/Server.h"
#include "screens/MenuGridData.h"
#include "tests/screens/ScreenTesting.h"

namespace {

using Override = FakeBridge::Override;

// Names the tables screen's parameters itself, and picks and opens child screens by hook.
class HookedTables : public TableDataController {
public:
    static const ActionTable& classActions() {
        static const ActionTable table = ActionTable::declare<HookedTables>(TableDataController::classActions())
                                             .action("tableParameters", &HookedTables::tableParameters)
                                             .action("childFor", &HookedTables::childFor)
                                             .action("openInline", &HookedTables::openInline);
        return table;
    }
    const ActionTable& actions() const override { return classActions(); }

    Value tableParameters() { return Value(Array{"orders", "dbo"}); }
    Value childFor() {
        ++childQuestions;
        return childAnswer;
    }
    void openInline() { ++inlineOpenings; }

    Value childAnswer = Value("SCREEN_MYSQL_INDEX");
    int childQuestions = 0;
    int inlineOpenings = 0;
};

class TableData : public BridgeScreenTest {
protected:
    void SetUp() override {
        BridgeScreenTest::SetUp();
        registerClass(Class<Object>::of<HookedTables>("HookedTables"));
    }
    std::shared_ptr<TestGrid> tablesGrid(UIDriver& driver, std::int64_t rowsPerPage = 10) {
        auto grid = showGrid(driver, tablesScreen(), databasesNode());
        grid->rowsPerPage = rowsPerPage;
        return grid;
    }
};

TEST_F(TableData, PageRequestFirstLoadSendsPageSizeOnly) {
    UIDriver driver;
    auto screen = tablesScreen();
    // In order: a column of the database row, the literal, another column of it.
    screen->bridgeParameters.setObject(Value(""), PLACEHOLDER_PARAM);
    screen->bridgeParameters.setObject(Value("SCREEN_MYSQL_DATABASES"), "OWNER");
    auto grid = showGrid(driver, screen, databasesNode());
    ASSERT_TRUE(loadFirstPage(grid));

    const auto sent = bridge.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/api/BridgeMatrix");
    const Value& body = sent[0].json;
    EXPECT_EQ(body["Type"], Value(kTablesType));
    EXPECT_EQ(body["Method"], Value("Execute"));
    EXPECT_EQ(body["PageSize"], Value(10));
    EXPECT_EQ(body["Tables"], Value(Array{})) << "the body always has the key";
    EXPECT_FALSE(body.asDictionary().contains("Id"));
    EXPECT_EQ(body["Parameters"], Value(Array{kAppToken, "sales", "PLACEHOLDER_PARAM", "root"}));
    EXPECT_EQ(grid->data()->rows().size(), 10u);
    EXPECT_EQ(grid->lines()[0], "table_01    InnoDB    137");

    // A hook names the parameters itself; the recipe is not read.
    screen->dataController = Class<BaseDataController>::named("HookedTables");
    screen->determinBridgeParameters = "tableParameters";
    auto hooked = showGrid(driver, screen, databasesNode());
    ASSERT_TRUE(loadFirstPage(hooked));
    EXPECT_EQ(lastBody()["Parameters"], Value(Array{kAppToken, "orders", "dbo"}));
}

TEST_F(TableData, AMissingRecipeValueOnTheChainSendsNothingAndSaysWhich) {
    UIDriver driver;
    auto screen = tablesScreen();
    screen->bridgeParameters.setObject(Value("SCREEN_MYSQL_DATABASES"), "COLLATION");  // the row lacks it
    auto grid = showGrid(driver, screen, databasesNode());
    grid->data()->setRows({Value("kept")});
    EXPECT_FALSE(grid->data()->navigatePage(PAGE_FIRST));
    EXPECT_EQ(grid->hudCount(), 0u) << "no call started";
    EXPECT_EQ(grid->data()->rows(), Array{Value("kept")});
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_TRUE(alerts()[0].isError);
    EXPECT_EQ(alerts()[0].message, "No value for COLLATION.");

    // Nothing selected on the screen named: the same. A screen that is not on the chain at
    // all leaves its parameter out, as the services that expect that rely on.
    auto nothingSelected = databasesNode();
    nothingSelected->setData(Value());
    auto unselected = showGrid(driver, tablesScreen(), nothingSelected);
    EXPECT_EQ(unselected->data()->getBridgeParameters(), nullptr);
    auto offChain = tablesScreen();
    offChain->bridgeParameters.setObject(Value("SCREEN_MYSQL_LOGINS"), "LOGIN");
    auto elsewhere = showGrid(driver, offChain, databasesNode());
    ASSERT_TRUE(elsewhere->data()->getBridgeParameters());
    EXPECT_EQ(*elsewhere->data()->getBridgeParameters(), (Array{"sales"}));
}

TEST_F(TableData, PageArithmeticWordsFromPageThreeOfFive) {
    UIDriver driver;
    auto grid = tablesGrid(driver, 5);
    auto data = grid->data();
    ASSERT_TRUE(loadFirstPage(grid));
    const Value firstId = data->matrixResponse()->Id ? Value(*data->matrixResponse()->Id) : Value();

    // Each word from page 3: the page asked for, with the table's name, size and the Id.
    const std::vector<std::pair<const char*, std::int64_t>> words = {
        {PAGE_FIRST, 1}, {PAGE_PREVIOUS, 2}, {PAGE_NEXT, 4}, {PAGE_LAST, 5}};
    for (const auto& [word, page] : words) {
        SCOPED_TRACE(word);
        int loads = grid->afterLoads;
        data->navigateToPageNumber(3);
        ASSERT_TRUE(runUntil([&] { return grid->afterLoads > loads; }));
        ASSERT_EQ(data->table()->CurrentPage, 3u);
        ASSERT_EQ(data->table()->TotalPages, 5u);
        loads = grid->afterLoads;
        EXPECT_TRUE(data->navigatePage(word));
        ASSERT_TRUE(runUntil([&] { return grid->afterLoads > loads; }));
        const Value body = lastBody();
        EXPECT_EQ(body["Tables"][0]["Page"], Value(page));
        EXPECT_EQ(body["Tables"][0]["Name"], Value("Tables"));
        EXPECT_EQ(body["Tables"][0]["PageSize"], Value(5));
        EXPECT_EQ(body["PageSize"], Value(5));
        EXPECT_EQ(body["Id"], firstId);
        EXPECT_EQ(data->table()->CurrentPage, std::uint64_t(page));
    }

    // Past either end nothing is sent.
    const std::size_t sent = bridge.requestCount();
    ASSERT_EQ(data->table()->CurrentPage, 5u);
    EXPECT_FALSE(data->navigatePage(PAGE_NEXT));
    int loads = grid->afterLoads;
    data->navigatePage(PAGE_FIRST);
    ASSERT_TRUE(runUntil([&] { return grid->afterLoads > loads; }));
    EXPECT_FALSE(data->navigatePage(PAGE_PREVIOUS));
    EXPECT_FALSE(data->navigatePage(PAGE_FIRST));
    EXPECT_EQ(bridge.requestCount(), sent + 1);

    // A changed query, or a refresh, reloads the same page without the Id.
    for (bool queryChanged : {true, false}) {
        SCOPED_TRACE(queryChanged ? "query changed" : "refresh");
        data->setQueryChanged(queryChanged);
        grid->setRefresh(!queryChanged);
        loads = grid->afterLoads;
        EXPECT_TRUE(data->navigatePage(PAGE_FIRST));
        EXPECT_FALSE(data->queryChanged());
        ASSERT_TRUE(runUntil([&] { return grid->afterLoads > loads; }));
        EXPECT_EQ(lastBody()["Tables"][0]["Page"], Value(1));
        EXPECT_FALSE(lastBody().asDictionary().contains("Id"));
    }
}

// An empty result may count no pages, and even stand on page 0: every word still asks for a
// page the bridge can give, page 1.
TEST_F(TableData, NoWordAsksForAPageBelowOne) {
    UIDriver driver;
    for (int current : {1, 0}) {
        SCOPED_TRACE("on page " + std::to_string(current) + " of 0");
        bridge.setOverride(
            Override{.body = R"({"Success":true,"Tables":[{"Name":"Tables","CurrentPage":)" + std::to_string(current) +
                             R"(,"TotalPages":0,"Columns":[{"Name":"Name","Header":"C","Order":1,"Hide":"N"}],"Rows":[]}]})"});
        auto grid = tablesGrid(driver);
        auto data = grid->data();
        ASSERT_TRUE(loadFirstPage(grid));
        ASSERT_EQ(data->table()->TotalPages, 0u);
        for (const char* word : {PAGE_LAST, PAGE_NEXT, PAGE_PREVIOUS, PAGE_FIRST}) {
            SCOPED_TRACE(word);
            grid->setRefresh(true);
            const int loads = grid->afterLoads;
            EXPECT_TRUE(data->navigatePage(word));
            ASSERT_TRUE(runUntil([&] { return grid->afterLoads > loads; }));
            EXPECT_EQ(lastBody()["Tables"][0]["Page"], Value(1));
        }
    }
}

TEST_F(TableData, RepliesThatFailOrHoldNoTableAreToldAndKeepTheRows) {
    UIDriver driver;
    auto grid = tablesGrid(driver, 25);
    auto data = grid->data();
    ASSERT_TRUE(loadFirstPage(grid));
    const ResponseTablePtr shown = data->table();
    ASSERT_EQ(data->rows().size(), 25u);

    bridge.setOverride(Override{.body = R"({"Success":false,"Message":"Table is locked."})"});
    MessageHelper::recorder().clear();
    grid->setRefresh(true);
    data->navigatePage(PAGE_FIRST);
    ASSERT_TRUE(runUntil([&] { return !alerts().empty() && grid->hudCount() == 0; }));
    EXPECT_EQ(alerts().size(), 1u) << "the message is shown once";
    EXPECT_EQ(alerts()[0].message, "Table is locked.");
    EXPECT_EQ(grid->afterLoads, 1);
    EXPECT_EQ(data->rows().size(), 25u);

    // A page said to succeed without the table a list shows is a failure all the same: told
    // once, and the page shown stays.
    const std::optional<std::string> shownId = data->matrixResponse()->Id;
    const std::string page = R"({"Success":true,"Message":null,"Id":"next","Tables":[{"Name":"Tables","CurrentPage":1,"TotalPages":1,)";
    struct Case {
        const char* name;
        std::string body;
        const char* told;
    };
    const std::vector<Case> cases = {
        {"no tables", R"({"Success":true,"Message":null,"Id":"next","Tables":[]})", "The answer to \"Execute\" holds no table."},
        {"tables null", R"({"Success":true,"Message":null,"Id":"next","Tables":null})", "The answer to \"Execute\" holds no table."},
        {"columns null", page + R"("Columns":null,"Rows":[]}]})", "The answer to \"Execute\" holds a table without columns."},
        {"without the key column", page + R"("Columns":[{"Name":"Engine","Order":1}],"Rows":[]}]})",
         "The answer to \"Execute\" holds no column \"Name\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.setOverride(Override{.body = c.body});
        MessageHelper::recorder().clear();
        const std::size_t sent = bridge.requestCount();
        grid->setRefresh(true);
        data->navigatePage(PAGE_FIRST);
        ASSERT_TRUE(runUntil([&] { return bridge.requestCount() > sent && !alerts().empty() && grid->hudCount() == 0; }));
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].message, c.told);
        EXPECT_EQ(grid->afterLoads, 1);
        EXPECT_EQ(data->table(), shown);
        EXPECT_EQ(data->rows().size(), 25u);
        EXPECT_EQ(data->matrixResponse()->Id, shownId);
    }
}

TEST_F(TableData, AReplyForAScreenThatHasGoneIsDropped) {
    UIDriver driver;
    TableDataControllerPtr data;
    std::weak_ptr<TestGrid> gone;
    {
        auto grid = tablesGrid(driver);
        data = grid->data();
        gone = grid;
        data->navigatePage(PAGE_FIRST);
        driver.setRoot(nullptr);
        navigation.reset();
    }
    ASSERT_TRUE(gone.expired());
    // A later call, answered later, tells when the first reply has been delivered.
    bridge.setOverrideFor(kTablesType, "Views", Override{.delaySeconds = 0.2, .body = R"({"Success":true,"Tables":[]})"});
    bool answered = false;
    ASSERT_TRUE(runUntil([&] { return bridge.requestCount() == 1; }));
    BridgeCaller::InvokeAppMatrix(
        kTablesType, "Views", {}, std::make_shared<Array>(), ReplyNeed::nothing(), {},
        [&](const BridgeResponsePtr&) { answered = true; }, Value());
    ASSERT_TRUE(runUntil([&] { return answered; }));
    EXPECT_TRUE(data->rows().empty());
    EXPECT_FALSE(data->response());
    EXPECT_TRUE(alerts().empty());
}

// Three small tables, each of one column and as many rows as its number.
std::string threeTables() {
    std::string tables;
    for (int n = 1; n <= 3; ++n) {
        std::string rows;
        for (int r = 0; r < n; ++r)
            rows += std::string(r ? "," : "") + R"({"Order":)" + std::to_string(r + 1) + R"(,"Columns":[{"Column":1,"Value":"t)" +
                    std::to_string(n) + "_" + std::to_string(r) + R"("}]})";
        tables += std::string(n > 1 ? "," : "") + R"({"Name":"T)" + std::to_string(n) +
                  R"(","CurrentPage":1,"TotalPages":1,"Columns":[{"Name":"Name","Header":"C","Order":1,"Hide":"N"}],"Rows":[)" + rows +
                  "]}";
    }
    return R"({"Success":true,"Tables":[)" + tables + "]}";
}

TEST_F(TableData, SeveralTablesFillTheTablePickerOnScreensWithoutSearch) {
    UIDriver driver;
    bridge.setOverride(Override{.body = threeTables()});
    auto multi = tablesScreen();
    multi->buttonBits = BitManager::createButtonVector({27, 12, 4});
    auto grid = showGrid(driver, multi, databasesNode());
    auto data = grid->data();
    ASSERT_TRUE(loadFirstPage(grid));
    EXPECT_EQ(data->pickerData(), (std::vector<std::string>{"T1", "T2", "T3"}));
    EXPECT_EQ(data->rows().size(), 1u);
    data->selectTable(2);
    EXPECT_EQ(data->table()->Name, std::optional<std::string>("T3"));
    EXPECT_EQ(data->rows().size(), 3u);
    data->selectTable(3);  // past the tables: nothing changes
    EXPECT_EQ(data->table()->Name, std::optional<std::string>("T3"));

    // An answer of one table takes the titles away: none of them names a table any more.
    bridge.setOverride(std::nullopt);
    grid->setRefresh(true);
    data->navigatePage(PAGE_FIRST);
    ASSERT_TRUE(runUntil([&] { return grid->afterLoads == 2; }));
    EXPECT_TRUE(data->pickerData().empty());
    data->selectTable(1);
    EXPECT_EQ(data->table()->Name, std::optional<std::string>("Tables"));

    // With the search button the screen is one paged table: no picker.
    bridge.setOverride(Override{.body = threeTables()});
    auto paged = showGrid(driver, tablesScreen(), databasesNode());
    ASSERT_TRUE(loadFirstPage(paged));
    EXPECT_TRUE(paged->data()->pickerData().empty());
}

TEST_F(TableData, ThePagePickerListsThePagesAndJumps) {
    UIDriver driver;
    auto grid = tablesGrid(driver, 3);
    auto data = grid->data();
    ASSERT_TRUE(loadFirstPage(grid));
    HorizontalPickerView picker(CGRect{0, 0, 60, 25});
    ASSERT_EQ(data->numberOfItemsInPickerView(picker), 9);
    EXPECT_EQ(data->titleForItem(picker, 0), "1/9");
    EXPECT_EQ(data->titleForItem(picker, 8), "9/9");
    grid->selected = 1;
    data->didSelectItem(picker, 2);
    EXPECT_EQ(grid->selected, -1);
    ASSERT_TRUE(runUntil([&] { return grid->afterLoads == 2; }));
    EXPECT_EQ(lastBody()["Tables"][0]["Page"], Value(3));
    EXPECT_EQ(grid->lines()[0], "table_07    InnoDB    959");

    // One page, nothing changed: choosing it does nothing.
    auto whole = tablesGrid(driver, 30);
    ASSERT_TRUE(loadFirstPage(whole));
    const std::size_t sent = bridge.requestCount();
    whole->data()->didSelectItem(picker, 0);
    EXPECT_EQ(bridge.requestCount(), sent);
}

TEST_F(TableData, SearchIgnoresCaseAndAccentsAndReadsEveryCell) {
    UIDriver driver;
    auto grid = tablesGrid(driver, -1);
    auto data = grid->data();
    ASSERT_TRUE(loadFirstPage(grid));
    ASSERT_EQ(data->rows().size(), 25u);
    struct Case {
        const char* text;
        std::vector<std::string> first;  // the first shown lines
        std::size_t count;
    };
    const std::vector<Case> cases = {
        {"cafe", {"table_09    MEMORY    1233"}, 1},  // "Café" in the hidden comment
        {"42", {"table_03    MEMORY    42"}, 1},       // a number by its text
        {"TABLE_2", {"table_20    MyISAM    -"}, 6},
        {"no such text", {}, 0},
        {"", {"table_01    InnoDB    137"}, 25},  // no text: every row again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int redraws = grid->redraws;
        data->searchData(c.text);
        EXPECT_EQ(grid->redraws, redraws + 1);
        EXPECT_EQ(data->count(), c.count);
        const auto lines = grid->lines();
        for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(lines.at(i), c.first[i]);
    }
    EXPECT_FALSE(data->isSearchActive());
}

TEST_F(TableData, ASearchStaysOnTheRowsOfTheNextPage) {
    UIDriver driver;
    auto grid = tablesGrid(driver, 5);
    auto data = grid->data();
    ASSERT_TRUE(loadFirstPage(grid));
    data->searchData("innodb");
    EXPECT_EQ(grid->lines(), (std::vector<std::string>{"table_01    InnoDB    137", "table_04    InnoDB    548"}));
    data->navigatePage(PAGE_NEXT);
    ASSERT_TRUE(runUntil([&] { return grid->afterLoads == 2; }));
    EXPECT_TRUE(data->isSearchActive());
    EXPECT_EQ(grid->lines(), (std::vector<std::string>{"table_07    InnoDB    959", "table_10    InnoDB    -"}));
}

TEST_F(TableData, TilesOfBridgeRowsShowTheFirstKeyField) {
    UIDriver driver;
    auto grid = tablesGrid(driver, 5);
    auto data = grid->data();
    ASSERT_TRUE(loadFirstPage(grid));
    auto screen = std::dynamic_pointer_cast<BridgeScreenData>(grid->screen());
    screen->image = "tables";
    auto tile = data->getMenuGridData(1);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->Menu, "table_02");
    EXPECT_EQ(tile->Image, "tables");
    EXPECT_EQ(tile->Data, data->getRowData(1));

    // Columns drawn as a grid: the tile only carries its row. No key field: no text.
    grid->rowViewName = "ColumnsRowViewController";
    EXPECT_EQ(data->getMenuGridData(1)->Menu, "");
    grid->rowViewName = "GenericRowViewController";
    screen->keyFields.clear();
    EXPECT_EQ(data->getMenuGridData(1)->Menu, "");
    EXPECT_EQ(data->getMenuGridData(1)->Image, "tables");
    // Tiles pass through; anything else has none.
    data->setRows({Value(MenuGridData::initWithMenu("Users", "users")), Value("text")});
    EXPECT_EQ(data->getMenuGridData(0)->Menu, "Users");
    EXPECT_FALSE(data->getMenuGridData(1));
}

TEST_F(TableData, TheTitleComesFromTheRowSelectedAbove) {
    UIDriver driver;
    auto titled = tablesScreen();
    titled->titleField = "SCHEMA_NAME";

    // The row of the screen right above.
    auto grid = showGrid(driver, titled, databasesNode());
    EXPECT_EQ(grid->data()->getTitle(), "sales");

    // Past a menu: the row selected above the menu, read with its own table's columns.
    auto menuScreen = std::make_shared<ScreenData>();
    menuScreen->id = "SCREEN_MYSQL_DATABASE";
    menuScreen->contentismenu = true;
    auto above = databasesNode();
    auto menuNode = std::make_shared<Parent>();
    menuNode->setScreen(menuScreen);
    menuNode->setParent(above);
    menuNode->setData(Value(MenuGridData::initWithMenu("Tables", "tables")));
    menuNode->setDataController(std::make_shared<TableDataController>());
    auto pastMenu = showGrid(driver, titled, menuNode);
    EXPECT_EQ(pastMenu->data()->getTitle(), "sales");

    // A stored entity's property.
    auto server = std::make_shared<Server>();
    server->setName("Production");
    auto serverNode = std::make_shared<Parent>();
    serverNode->setData(Value(server));
    auto byName = tablesScreen();
    byName->titleField = "name";
    EXPECT_EQ(showGrid(driver, byName, serverNode)->data()->getTitle(), "Production");

    // No titleField, no node, or no such value: the description's title.
    EXPECT_EQ(showGrid(driver, tablesScreen(), databasesNode())->data()->getTitle(), "Tables");
    EXPECT_EQ(showGrid(driver, titled, nullptr)->data()->getTitle(), "Tables");
    auto missing = tablesScreen();
    missing->titleField = "COLLATION";
    EXPECT_EQ(showGrid(driver, missing, databasesNode())->data()->getTitle(), "Tables");
}

TEST_F(TableData, OpeningARowAsksTheHookOnceAndPutsTheRecordBack) {
    UIDriver driver;
    auto screen = tablesScreen();
    screen->dataController = Class<BaseDataController>::named("HookedTables");
    screen->determineChildScreen = "childFor";
    auto grid = showGrid(driver, screen, databasesNode());
    auto data = grid->data<HookedTables>();
    ASSERT_TRUE(loadFirstPage(grid));

    grid->selected = 2;
    data->tapOnDisclosure(0);
    driver.settle();
    EXPECT_EQ(data->childQuestions, 1);
    ASSERT_EQ(driver.navigationStack().size(), 2u);
    auto child = dynamic_cast<TestGrid*>(driver.navigationStack().back());
    ASSERT_TRUE(child);
    EXPECT_EQ(child->screen()->id, "SCREEN_MYSQL_INDEX");
    // The child's node: this screen, the selected row, this data controller, the chain above.
    EXPECT_EQ(child->parent()->screen(), screen);
    EXPECT_EQ(child->parent()->data(), data->getRowData(2));
    EXPECT_EQ(child->parent()->dataController(), data);
    EXPECT_EQ(child->parent()->parent(), grid->parent());
    EXPECT_EQ(child->callingViewController(), grid);
    EXPECT_EQ(screen->childscreen, "SCREEN_QUERY_STUDIO");
    EXPECT_EQ(screen->toSegue, SEGUE_MENU);
    navigation->popViewControllerAnimated(false);

    // A hook that answers nothing opens nothing and leaves the record as it was.
    data->childAnswer = Value();
    data->tapOnDisclosure(0);
    driver.settle();
    EXPECT_EQ(data->childQuestions, 2);
    EXPECT_EQ(driver.navigationStack().size(), 1u);
    EXPECT_EQ(screen->childscreen, "SCREEN_QUERY_STUDIO");

    // A child whose record names a selectMethod: that hook runs here instead of a segue.
    data->childAnswer = Value("SCREEN_INLINE");
    registry->makers["SCREEN_INLINE"] = [](const ParentPtr&) {
        auto inlineScreen = std::make_shared<BridgeScreenData>();
        inlineScreen->id = "SCREEN_INLINE";
        inlineScreen->selectMethod = "openInline";
        return inlineScreen;
    };
    data->tapOnDisclosure(0);
    driver.settle();
    EXPECT_EQ(data->inlineOpenings, 1);
    EXPECT_EQ(driver.navigationStack().size(), 1u);
}

TEST_F(TableData, AMenuListsItsScreensAndOpensTheTappedOne) {
    UIDriver driver;
    for (const char* id : {"SCREEN_MYSQL_USERS", "SCREEN_MYSQL_DATABASES"}) {
        registry->makers[id] = [id](const ParentPtr&) {
            auto tileScreen = std::make_shared<BridgeScreenData>();
            tileScreen->id = id;
            tileScreen->title = std::string(id) == "SCREEN_MYSQL_USERS" ? "Users" : "Databases";
            tileScreen->image = std::string(id) == "SCREEN_MYSQL_USERS" ? "users" : "database";
            return tileScreen;
        };
    }
    auto menu = std::make_shared<BridgeScreenData>();
    menu->id = "SCREEN_MYSQL_HOME";
    menu->dataController = Class<BaseDataController>::named("TableDataController");
    menu->contentismenu = true;
    menu->childScreens = {"SCREEN_MYSQL_USERS", "SCREEN_MYSQL_DATABASES"};
    menu->toSegue = SEGUE_MENUS1;
    auto grid = showGrid(driver, menu, nullptr);
    auto data = grid->data();
    data->loadData(nullptr);
    EXPECT_EQ(bridge.requestCount(), 0u);
    EXPECT_EQ(grid->lines(), (std::vector<std::string>{"Users", "Databases"}));
    EXPECT_EQ(data->getMenuGridData(1)->Image, "database");

    // The grid host opens the tapped tile's own screen; here the segue runs with the record
    // untouched and the tile as the node's data.
    grid->selected = 1;
    registry->asked.clear();
    data->tapOnDisclosure(1);
    driver.settle();
    ASSERT_EQ(driver.navigationStack().size(), 2u);
    EXPECT_EQ(registry->askedIds().front(), "SCREEN_MYSQL_DATABASES");
    EXPECT_EQ(registry->asked.front().second->data(), data->getRowData(1));
    EXPECT_TRUE(menu->childscreen.empty());

    // A menu search reads the tiles' texts.
    data->filterRows(TableDataController::getMenuSearchBlock("user"));
    EXPECT_EQ(grid->lines(), std::vector<std::string>{"Users"});
}

}  // namespace
