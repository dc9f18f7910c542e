// The list choosers' data controllers (tiles of the chooser's texts, one image each or one for
// all, search, the handler) and the query-result screen, which shows an answer the screen under
// it already holds and asks the bridge nothing.

#include <gtest/gtest.h>

#include "bridge/MatrixResponse.h"
#include "screens/ListSelectViewController.h"
#include "screens/ScreenFactory.h"
#include "tests/screens/GridTesting.h"

namespace {

// An answer of tables named "T<i>" of one column "Name" with the given row counts.
MatrixResponsePtr answerOf(std::initializer_list<int> rowCounts) {
    auto answer = std::make_shared<MatrixResponse>();
    int number = 0;
    for (const int count : rowCounts) {
        auto table = std::make_shared<ResponseTable>();
        table->Name = "T" + std::to_string(++number);
        table->Columns.push_back(responseColumn("Name", "Name", 20, 1));
        for (int i = 0; i < count; ++i) {
            auto row = std::make_shared<ResponseRow>();
            row->Columns.push_back(ResponseRowColumn{.Column = 1, .Value = Value("row " + std::to_string(i))});
            table->Rows.push_back(row);
        }
        answer->Tables.push_back(table);
    }
    return answer;
}

class ChooserAndResult : public GridScreenTest {
protected:
    void SetUp() override {
        GridScreenTest::SetUp();
        for (const char* id : {SCREEN_LIST_SELECT, SCREEN_LIST_IMAGE_SELECTOR, SCREEN_QUERY_RESULT})
            registry->makers[id] = [id](const ParentPtr& parent) { return ScreenFactory().GetScreen(id, parent); };
    }
    ListSelectViewControllerPtr showChooser(UIDriver& driver, const char* screenId) {
        auto chooser = ListSelectViewController::initWithNibName("anything");
        chooser->rows = {Value("Tables"), Value("Views"), Value("Routines")};
        chooser->image = "add";
        chooser->images = {"tables", "views", "routines"};
        chooser->listSelectHandler = [this](const Value& row, std::int64_t index) {
            auto tile = row.asObjectOf<MenuGridData>();
            chosen.emplace_back(tile ? tile->Menu : std::string("?"), index);
        };
        chooser->setScreen(delegate()->GetScreen(screenId, nullptr));
        navigation = std::make_shared<UINavigationController>(chooser);
        driver.setRoot(navigation);
        driver.settle();
        return chooser;
    }
    static std::vector<std::string> tiles(const MainCollectionViewControllerPtr& grid) {
        std::vector<std::string> made;
        for (std::uint64_t i = 0; i < grid->dataController()->count(); ++i) {
            MenuGridDataPtr tile = grid->dataController()->getMenuGridData(i);
            made.push_back(tile->Menu + ":" + tile->Image);
        }
        return made;
    }
    // The query-result screen over a node of that screen whose data controller holds the
    // answer as its own and another as its extra data.
    MainCollectionViewControllerPtr showResult(UIDriver& driver, const std::string& parentId, MatrixResponsePtr own,
                                               MatrixResponsePtr extra) {
        ParentPtr node = resultNode(parentId, std::move(own), std::move(extra));
        return showMain(driver, delegate()->GetScreen(SCREEN_QUERY_RESULT, node), node);
    }
    ParentPtr resultNode(const std::string& parentId, MatrixResponsePtr own, MatrixResponsePtr extra) {
        auto under = std::make_shared<TableDataController>();
        under->setResponse(std::move(own));
        under->setExtraData(extra ? Value(extra) : Value());
        auto parentScreen = std::make_shared<BridgeScreenData>();
        parentScreen->id = parentId;
        auto node = std::make_shared<Parent>();
        node->setScreen(parentScreen);
        node->setDataController(under);
        // The node holds neither: the fixture keeps them, as the screen under it would.
        underData = under;
        underScreen = parentScreen;
        return node;
    }

    std::vector<std::pair<std::string, std::int64_t>> chosen;
    TableDataControllerPtr underData;
    ScreenDataPtr underScreen;
};

TEST_F(ChooserAndResult, ChooserTilesCarryOneImageOrEachTheirOwnAndOpenTheHandler) {
    struct Case {
        const char* screen;
        std::vector<std::string> tiles;
    };
    for (const Case& c : {Case{SCREEN_LIST_SELECT, {"Tables:add", "Views:add", "Routines:add"}},
                          Case{SCREEN_LIST_IMAGE_SELECTOR, {"Tables:tables", "Views:views", "Routines:routines"}}}) {
        SCOPED_TRACE(c.screen);
        UIDriver driver("ipad");
        chosen.clear();
        auto chooser = showChooser(driver, c.screen);
        EXPECT_EQ(tiles(chooser), c.tiles);
        ASSERT_TRUE(driver.runScript("tap view 2000 in text \"Routines\""));
        EXPECT_EQ(chosen, (std::vector<std::pair<std::string, std::int64_t>>{{"Routines", 2}}));
    }
}

TEST_F(ChooserAndResult, AChooserSearchKeepsTheMatchingTilesAndAnEmptyOneNothing) {
    UIDriver driver("ipad");
    auto chooser = showChooser(driver, SCREEN_LIST_SELECT);
    chooser->dataController()->searchData("ROUT");
    EXPECT_EQ(tiles(chooser), (std::vector<std::string>{"Routines:add"}));
    chooser->dataController()->searchData("");
    EXPECT_EQ(chooser->dataController()->count(), 3u);

    // Without choices nothing is listed, and nothing breaks.
    auto empty = ListSelectViewController::initWithNibName("anything");
    empty->setScreen(delegate()->GetScreen(SCREEN_LIST_SELECT, nullptr));
    navigation = std::make_shared<UINavigationController>(empty);
    driver.setRoot(navigation);
    driver.settle();
    EXPECT_EQ(empty->dataController()->count(), 0u);
    empty->dataController()->tapOnDisclosure(0);
}

TEST_F(ChooserAndResult, TheResultShowsTheStudiosAnswerOrElseTheParentsExtraData) {
    struct Case {
        const char* parent;
        std::size_t rows;
        std::vector<std::string> picker;
    };
    // The studio's own answer has two tables of 3 and 1 rows; the extra data one table of 5.
    for (const Case& c : {Case{SCREEN_QUERY_STUDIO, 3, {"T1", "T2"}}, Case{"SCREEN_MYSQL_TABLE", 5, {}}}) {
        SCOPED_TRACE(c.parent);
        UIDriver driver("ipad");
        const std::size_t requests = bridge.requests().size();
        auto grid = showResult(driver, c.parent, answerOf({3, 1}), answerOf({5}));
        EXPECT_EQ(grid->dataController()->count(), c.rows);
        ASSERT_TRUE(grid->dataController()->table());
        EXPECT_EQ(grid->dataController()->table()->Rows.size(), c.rows);
        EXPECT_EQ(grid->dataController()->pickerData(), c.picker);
        EXPECT_EQ(bridge.requests().size(), requests) << "no bridge call";
    }
}

// The result grid's own class, made by its name as screens name their classes, is a grid
// screen like every other: it shows the answer the screen under it holds.
TEST_F(ChooserAndResult, TheResultGridClassMadeByItsNameShowsTheAnswer) {
    auto grid = std::dynamic_pointer_cast<MainCollectionViewController>(NSClassFromString("QueryResultViewController").create());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->className(), "QueryResultViewController");
    UIDriver driver("ipad");
    ParentPtr node = resultNode("SCREEN_MYSQL_TABLE", answerOf({}), answerOf({4}));
    grid->setScreen(delegate()->GetScreen(SCREEN_QUERY_RESULT, node));
    grid->setParent(node);
    navigation = std::make_shared<UINavigationController>(grid);
    driver.setRoot(navigation);
    driver.settle();
    EXPECT_EQ(grid->dataController()->count(), 4u);
    driver.snap("query-result-class.png");
    EXPECT_TRUE(driver.viewWithText("row 3")) << testing::PrintToString(driver.visibleTexts());
    EXPECT_EQ(grid->title(), "Result");
}

TEST_F(ChooserAndResult, AnAnswerWithoutTablesShowsNoRows) {
    UIDriver driver("ipad");
    auto grid = showResult(driver, SCREEN_QUERY_STUDIO, answerOf({}), nullptr);
    EXPECT_EQ(grid->dataController()->count(), 0u);
    EXPECT_FALSE(grid->dataController()->table());
    auto other = showResult(driver, "SCREEN_MYSQL_TABLE", answerOf({2}), nullptr);
    EXPECT_EQ(other->dataController()->count(), 0u) << "no extra data";
    EXPECT_FALSE(other->dataController()->table());
    driver.snap("forms3-empty-result.png");
}

}  // namespace
