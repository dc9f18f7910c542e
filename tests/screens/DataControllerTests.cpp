// The data controller base: toolbar actions and their hooks, row access under a search, and
// column values of the rows selected along the navigation chain.

#include <gtest/gtest.h>

#include "bridge/ResponseRow.h"
#include "platform/ui/UINavigationController.h"
#include "screens/BaseDataController.h"
#include "screens/Parent.h"
#include "screens/ScreenData.h"
#include "toolkit/ImageButton.h"
#include "tests/foundation/ui/ScreenHome.h"
#include "tests/screens/ScreenTesting.h"
#include "tests/support/ui/UIDriver.h"

namespace {

struct ToolbarAction {
    const char* action;
    std::uint64_t code;
    const char* hook;
};

const std::vector<ToolbarAction> kActions = {
    {"add:", 1, "addTouched:"},           {"edit:", 2, "editTouched:"},
    {"remove:", 3, "removeTouched:"},     {"search:", 7, "searchTouched:"},
    {"script:", 8, "scriptTouched:"},     {"mail:", 40, "mailTouched:"},
    {"dependent:", 10, "dependentTouched:"}, {"reference:", 11, "referenceTouched:"},
    {"home:", 12, "homeTouched:"},        {"size:", 13, "sizeTouched:"},
    {"start:", 14, "startTouched:"},      {"stop:", 15, "stopTouched:"},
    {"note:", 16, "noteTouched:"},        {"history:", 17, "historyTouched:"},
    {"unlock:", 18, "unlockTouched:"},    {"undo:", 19, "undoTouched:"},
    {"checkout:", 21, "checkoutTouched:"}, {"pause:", 22, "pauseTouched:"},
    {"restart:", 23, "restartTouched:"},  {"suspend:", 24, "suspendTouched:"},
    {"help:", 25, "helpTouched:"},        {"calendar:", 26, "calendarTouched:"},
    {"detail:", 27, "detailTouched:"},    {"settings:", 28, "settingsTouched:"},
    {"addeditdelete:", 30, "addeditdeleteTouched:"}, {"save:", 31, "saveTouched:"},
    {"open:", 32, "openTouched:"},        {"video:", 33, "videoTouched:"},
    {"quickstart:", 34, "quickstartTouched:"}, {"expandcollapse:", 35, "expandcollapseTouched:"},
    {"sort:", 36, "sortTouched:"},        {"columns:", 37, "columnsTouched:"},
    {"order:", 38, "orderTouched:"},      {"chart:", 39, "chartTouched:"},
    {"share:", 40, "shareTouched:"},      {"filter:", 41, "filterTouched:"},
    {"apply:", 42, "applyTouched:"},      {"sendicloud:", 43, "sendicloudTouched:"},
    {"database:", 44, "databaseTouched:"},
};

// Implements every hook, recording what it heard.
class HookedDataController : public BaseDataController {
public:
    static const ActionTable& classActions() {
        static const ActionTable table = [] {
            auto builder = ActionTable::declare<HookedDataController>(BaseDataController::classActions());
            for (const ToolbarAction& entry : kActions)
                std::move(builder).action(entry.hook, [hook = std::string(entry.hook)](HookedDataController& self,
                                                                                     const Value& sender) {
                    self.heard.push_back(hook);
                    self.senders.push_back(sender);
                    return Value();
                });
            return ActionTable(std::move(builder));
        }();
        return table;
    }
    const ActionTable& actions() const override { return classActions(); }

    std::vector<std::string> heard;
    std::vector<Value> senders;
};

class DataControllerActions : public ScreenHome {};

TEST_F(DataControllerActions, EachButtonSetsItsCodeAndCallsItsHook) {
    ASSERT_EQ(kActions.size(), 39u);
    const Value sender(std::make_shared<ImageButton>());
    for (const ToolbarAction& entry : kActions) {
        SCOPED_TRACE(entry.action);
        auto hooked = std::make_shared<HookedDataController>();
        ASSERT_TRUE(respondsToSelector(*hooked, entry.action));
        performSelector(*hooked, entry.action, sender);
        EXPECT_EQ(hooked->lastClickedButton(), entry.code);
        EXPECT_EQ(hooked->heard, std::vector<std::string>{entry.hook});
        ASSERT_EQ(hooked->senders.size(), 1u);
        EXPECT_EQ(hooked->senders[0], sender) << "the hook gets the tapped button";

        // Without the hook only the code changes.
        auto plain = std::make_shared<BaseDataController>();
        EXPECT_FALSE(respondsToSelector(*plain, entry.hook));
        performSelector(*plain, entry.action, sender);
        EXPECT_EQ(plain->lastClickedButton(), entry.code);
    }
    // These belong to the data controllers that show them; here a tap changes nothing.
    auto plain = std::make_shared<BaseDataController>();
    plain->setLastClickedButton(7);
    for (const char* action : {"next:", "checkin:", "refresh:", "query:"}) {
        EXPECT_FALSE(respondsToSelector(*plain, action)) << action;
        performSelector(*plain, action, sender);
        EXPECT_EQ(plain->lastClickedButton(), 7u) << action;
    }
}

TEST_F(DataControllerActions, HomeWithoutItsHookGoesBackToTheFirstScreen) {
    UIDriver driver;
    for (bool hooked : {false, true}) {
        SCOPED_TRACE(hooked ? "with homeTouched:" : "without homeTouched:");
        auto first = std::make_shared<UIViewController>();
        auto navigation = std::make_shared<UINavigationController>(first);
        driver.setRoot(navigation);
        auto second = std::make_shared<UIViewController>();
        auto third = std::make_shared<UIViewController>();
        navigation->pushViewController(second, false);
        navigation->pushViewController(third, false);
        driver.settle();

        BaseDataControllerPtr dataController =
            hooked ? std::make_shared<HookedDataController>() : std::make_shared<BaseDataController>();
        dataController->setViewController(third);
        performSelector(*dataController, "home:", Value());
        driver.settle();
        EXPECT_EQ(dataController->lastClickedButton(), 12u);
        EXPECT_EQ(driver.navigationStack().size(), hooked ? 3u : 1u);
    }
}

TEST(BaseDataController, AnActiveSearchDecidesWhichRowsAreSeen) {
    BaseDataController dataController;
    dataController.setRows({Value("first"), Value("second")});
    EXPECT_EQ(dataController.count(), 2u);
    EXPECT_TRUE(dataController.doesRowExist());
    EXPECT_EQ(dataController.getRowData(1), Value("second"));

    dataController.setIsSearchActive(true);
    EXPECT_EQ(dataController.count(), 0u) << "an empty search shows nothing, whatever the rows";
    EXPECT_FALSE(dataController.doesRowExist());
    EXPECT_TRUE(dataController.getRowData(0).isNil());

    dataController.setSearchRows({Value("second")});
    EXPECT_EQ(dataController.count(), 1u);
    EXPECT_EQ(dataController.getRowData(0), Value("second"));

    // A tap keeps the row it reached; past the end there is no row and nothing changes.
    dataController.tapOnItem(0);
    EXPECT_EQ(dataController.detailRowInAction(), Value("second"));
    dataController.tapOnItem(1);
    EXPECT_TRUE(dataController.getRowData(1).isNil());
    EXPECT_EQ(dataController.detailRowInAction(), Value("second"));

    // The answer is seen as the kind the caller asks for.
    dataController.setResponse(std::make_shared<SingleResponse>());
    EXPECT_FALSE(dataController.matrixResponse());
    EXPECT_TRUE(dataController.singleResponse());
    dataController.setResponse(std::make_shared<MatrixResponse>());
    EXPECT_TRUE(dataController.matrixResponse());
}

ResponseColumnPtr column(const std::string& name, std::uint64_t order) {
    auto made = std::make_shared<ResponseColumn>();
    made->Name = name;
    made->Order = order;
    return made;
}

// A sparse row: only the cells given, in the order given.
Value row(std::initializer_list<std::pair<std::uint64_t, Value>> cells) {
    auto made = std::make_shared<ResponseRow>();
    for (const auto& [order, value] : cells) made->Columns.push_back(ResponseRowColumn{order, value});
    return Value(made);
}

ResponseTablePtr tableOf(std::vector<ResponseColumnPtr> columns) {
    auto table = std::make_shared<ResponseTable>();
    table->Columns = std::move(columns);
    return table;
}

ScreenDataPtr screenNamed(const std::string& id) {
    auto screen = std::make_shared<ScreenData>();
    screen->id = id;
    return screen;
}

TEST(BaseDataController, ReadsColumnsOfTheRowsSelectedAlongTheChain) {
    // Databases (selected "sales") > Tables (this screen, its own rows).
    auto databasesScreen = screenNamed("SCREEN_DATABASES");
    auto databases = std::make_shared<BaseDataController>();
    databases->setTable(tableOf({column("Id", 1), column("Database", 2)}));
    auto emptyScreen = screenNamed("SCREEN_EMPTY");
    auto databasesNode = std::make_shared<Parent>();
    databasesNode->setScreen(databasesScreen);
    databasesNode->setDataController(databases);
    databasesNode->setData(row({{2, Value("sales")}, {1, Value(7)}}));
    auto emptyNode = std::make_shared<Parent>();  // left without a selection
    emptyNode->setScreen(emptyScreen);
    emptyNode->setParent(databasesNode);
    // A node for the grid's own screen further up: never read while the grid is that screen.
    auto tablesScreen = screenNamed("SCREEN_TABLES");
    auto olderTablesNode = std::make_shared<Parent>();
    olderTablesNode->setScreen(tablesScreen);
    olderTablesNode->setDataController(databases);
    olderTablesNode->setData(row({{2, Value("from the chain")}}));
    olderTablesNode->setParent(emptyNode);

    auto tables = std::make_shared<BaseDataController>();
    tables->setTable(tableOf({column("Schema", 3), column("Table", 4)}));
    tables->setRows({row({{4, Value("orders")}}), row({{4, Value("lines")}, {3, Value("dbo")}})});
    auto grid = TestGrid::make(tablesScreen);
    tables->setViewController(grid);

    struct Case {
        const char* what;
        std::int64_t selected;
        Value screenId;
        std::string column;
        Value expected;
    };
    const std::vector<Case> cases = {
        {"own selection, a cell out of order", 1, Value("SCREEN_TABLES"), "Schema", Value("dbo")},
        {"own selection, a cell the row lacks", 0, Value("SCREEN_TABLES"), "Schema", Value()},
        {"no own selection: the chain is not walked", -1, Value("SCREEN_TABLES"), "Database", Value()},
        {"an ancestor's row", 0, Value("SCREEN_DATABASES"), "Database", Value("sales")},
        {"an ancestor's row, by order", -1, Value("SCREEN_DATABASES"), "Id", Value(7)},
        {"an ancestor left without a selection", 0, Value("SCREEN_EMPTY"), "Database", Value()},
        {"a screen not on the chain", 0, Value("SCREEN_NOWHERE"), "Database", Value()},
        {"a column the ancestor's table lacks", 0, Value("SCREEN_DATABASES"), "Schema", Value()},
        {"a recipe value that is not a screen id", 0, Value(3), "Database", Value()},
        {"an empty recipe value", 0, Value(""), "Database", Value()},
    };
    for (const Case& c : cases) {
        grid->selected = c.selected;
        EXPECT_EQ(tables->getColumnValueInScreen(c.screenId, c.column, olderTablesNode), c.expected) << c.what;
    }

    // Once the ancestor's data controller is gone its row has no columns to be read with.
    databases.reset();
    EXPECT_TRUE(tables->getColumnValueInScreen("SCREEN_DATABASES", "Database", olderTablesNode).isNil());
}

}  // namespace
