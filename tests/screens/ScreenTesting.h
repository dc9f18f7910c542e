#pragma once

// Bridge screens under test: a grid that stands in for the grid host (a screen controller
// that draws its rows as lines of text and counts its redraws), a screen registry answering
// what a test tells it and recording what it was asked, and a fixture with a fresh home, the
// fake bridge logged on and both installed.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge/BridgeCaller.h"
#include "foundation/StelvaneAppDelegate.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/StringFormat.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UIStoryboardSegue.h"
#include "screens/MenuGridData.h"
#include "screens/AddEditDeleteProtocol.h"
#include "screens/BaseViewController.h"
#include "screens/BridgeScreenData.h"
#include "screens/DetailForm.h"
#include "screens/GridViewControllerProtocol.h"
#include "screens/MenuItem.h"
#include "screens/PagingProtocol.h"
#include "screens/ScreenConstants.h"
#include "screens/SegueRequest.h"
#include "screens/TableDataController.h"
#include "tests/foundation/ui/ScreenHome.h"
#include "tests/support/fakebridge/FakeBridge.h"
#include "tests/support/strings/StringsRecorder.h"
#include "tests/support/ui/UIDriver.h"

inline constexpr const char* kTablesType = "Dornvale.Bridge.MySql.Table, Dornvale.Bridge.MySql";
inline constexpr const char* kAppToken = "b7d3c2a1-0f4e-4b6a-9c85-6e2d1f0a3b47";

// A bare screen description with its id and, when given, its segue.
inline ScreenDataPtr screenWith(const std::string& id, const std::string& toSegue = "") {
    auto screen = std::make_shared<ScreenData>();
    screen->id = id;
    screen->toSegue = toSegue;
    return screen;
}

// A bridge column and a bridge row, as the bridge sends them: cells name their column's Order.
inline ResponseColumnPtr responseColumn(const char* name, const char* header, std::uint64_t length, std::uint64_t order,
                                        const char* hide = "N") {
    auto made = std::make_shared<ResponseColumn>();
    made->Name = name;
    made->Header = header;
    made->Length = length;
    made->Order = order;
    made->Hide = hide;
    return made;
}

inline ResponseRowPtr responseRow(std::initializer_list<std::pair<std::uint64_t, Value>> cells) {
    auto made = std::make_shared<ResponseRow>();
    for (const auto& [order, value] : cells) made->Columns.push_back({.Column = order, .Value = value});
    return made;
}

// The grid host's part as the data controller sees it; rows drawn as one line each.
class TestGrid : public BaseViewController,
                 public GridViewControllerProtocol,
                 public PagingProtocol,
                 public AddEditDeleteProtocol {
public:
    std::string className() const override { return "TestGrid"; }

    static std::shared_ptr<TestGrid> make(ScreenDataPtr screen, ParentPtr parent = nullptr) {
        auto grid = std::make_shared<TestGrid>();
        grid->setScreen(std::move(screen));
        grid->setParent(std::move(parent));
        return grid;
    }
    template <class T = TableDataController>
    std::shared_ptr<T> data() {
        view();
        return std::dynamic_pointer_cast<T>(dataController());
    }

    // Titled as the grid host titles itself.
    void initProperties() override {
        BaseViewController::initProperties();
        if (auto title = dataController()->getTitle()) setTitle(*title);
    }

    std::int64_t selectedRow() const override { return selected; }
    void setSelectedRow(std::int64_t row) override { selected = row; }
    std::int64_t pageSize() const override { return rowsPerPage; }
    bool isRowViewKindOf(const Class<RowViewContoller>& rowView) const override { return rowView.name() == rowViewName; }
    ParentPtr createParent() override {
        return nodeForChild(selected >= 0 ? dataController()->getRowData(std::uint64_t(selected)) : Value());
    }
    void afterLoad() override {
        ++afterLoads;
        setRefresh(false);
        drawRows();
    }
    void refreshGrid() override {
        ++redraws;
        drawRows();
    }
    // What a grid screen does on its own: recorded, not shown.
    void changeRowViewController(const Class<RowViewContoller>& rowView) override {
        asked.push_back("changeRowViewController " + rowView.name());
    }
    using BaseViewController::ShowDetail;
    void ShowDetail(const Value& object) override { asked.push_back("ShowDetail"); }
    void ShowRowDetail(const ResponseRowPtr& row) override { asked.push_back("ShowRowDetail"); }
    void showMenuPopup(std::vector<MenuItemPtr> items, std::int64_t buttonId, bool closesOnChoice) override {
        asked.push_back("showMenuPopup");
    }
    void showPagerPopup() override { asked.push_back("showPagerPopup"); }
    void showAddEditDeletePopup() override { asked.push_back("showAddEditDeletePopup"); }
    void AddEditDeleteAction(std::int64_t type) override { asked.push_back("AddEditDeleteAction " + std::to_string(type)); }
    void showHideSearchBar() override { asked.push_back("showHideSearchBar"); }
    void showScreen(const std::string& screenId, const std::string& segue) override { asked.push_back("showScreen " + screenId); }
    void navigatePage(const std::string& paging) override { asked.push_back("navigatePage " + paging); }
    std::shared_ptr<FileBrowserDialog> openFileBrowserLevel(const std::string& screenId, const std::string& title,
                                                            const std::function<void(FileBrowserDialog&)>&) override {
        asked.push_back("openFileBrowserLevel " + screenId + " " + title);
        return nullptr;
    }
    // As the grid host does: the child's node carries the selected row, and the child is the
    // one the sender's request names (a menu: the tapped tile's own screen), both taken as the
    // data controller built them when it did.
    void prepareForSegue(UIStoryboardSegue& segue, const Value& sender) override {
        auto destination = std::dynamic_pointer_cast<BaseViewController>(segue.destinationViewController());
        if (!destination) return;
        SegueRequestPtr request = SegueRequest::carriedBy(sender, screen().get());
        ParentPtr node = request->builtNode() ? request->builtNode() : createParent();
        const std::string childId = request->childScreenUnder(*node);
        destination->setParent(node);
        destination->setCallingViewController(self());
        ScreenDataPtr child = request->builtChild(childId);
        destination->setScreen(child ? child : QuorAppDelegate::ApplicationDelegate()->GetScreen(childId, node));
    }

    // Each visible row's shown cells, or a tile's text.
    std::vector<std::string> lines() {
        std::vector<std::string> texts;
        const BaseDataControllerPtr& rows = dataController();
        for (std::uint64_t i = 0; rows && i < rows->count(); ++i) {
            const Value row = rows->getRowData(i);
            std::string text;
            if (auto tile = row.asObjectOf<MenuGridData>()) {
                text = tile->Menu;
            } else if (auto responseRow = row.asObjectOf<ResponseRow>(); responseRow && rows->table()) {
                for (const ResponseColumnPtr& column : rows->table()->Columns) {
                    if (column->Hide != "N" || !column->Name) continue;
                    const Value cell = responseRow->GetColumnValue(*column->Name, rows->table()->Columns);
                    text += (text.empty() ? "" : "    ") + (cell.isNone() ? std::string("-") : stringWithFormat("%@", {cell}));
                }
            }
            texts.push_back(text);
        }
        return texts;
    }

    std::int64_t selected = -1;
    std::int64_t rowsPerPage = 10;
    std::string rowViewName = "GenericRowViewController";
    int afterLoads = 0;
    int redraws = 0;
    std::vector<std::string> asked;

private:
    void drawRows() {
        for (const auto& label : labels_) label->removeFromSuperview();
        labels_.clear();
        const std::vector<std::string> texts = lines();
        for (std::size_t i = 0; i < texts.size() && i < 24; ++i) {
            auto label = std::make_shared<UILabel>(CGRect{20, 20 + 26.0 * double(i), 600, 24});
            label->setText(texts[i]);
            view()->addSubview(label);
            labels_.push_back(label);
        }
    }
    std::vector<std::shared_ptr<UILabel>> labels_;
};

// A form that says how and where it was built, and what it was given; registered under
// whatever name a test gives it.
class RecordingForm : public BaseViewController, public DetailForm {
public:
    std::string className() const override { return "RecordingForm"; }
    // A form makes no data controller or toolbar of its own.
    void initProperties() override {}
    void createForm(const std::optional<std::string>& title) override {
        builtOnMain = DispatchQueue::isMainThread();
        viewLoadedWhileBuilding = isViewLoaded();
        builtTitle = title;
        if (title == "Broken") NSException::raise("STVException", "The form cannot be built.");
    }
    void loadData(const Value& row) override { loadedRows.push_back(row); }
    CGSize popupContentSize() const override { return {600, 450}; }

    bool builtOnMain = false;
    bool viewLoadedWhileBuilding = true;
    std::optional<std::string> builtTitle;
    std::vector<Value> loadedRows;
};

// Answers screen ids from the records a test gives, a plain record for any other id, and
// keeps every question.
class RecordingRegistry : public ScreenRegistry {
public:
    using Maker = std::function<ScreenDataPtr(const ParentPtr& parent)>;

    ScreenDataPtr GetScreen(const std::string& screenId, const ParentPtr& parent) override {
        asked.emplace_back(screenId, parent);
        if (auto found = makers.find(screenId); found != makers.end()) return found->second(parent);
        auto screen = std::make_shared<BridgeScreenData>();
        screen->id = screenId;
        return screen;
    }
    std::vector<std::string> askedIds() const {
        std::vector<std::string> ids;
        for (const auto& question : asked) ids.push_back(question.first);
        return ids;
    }

    std::map<std::string, Maker> makers;
    std::vector<std::pair<std::string, ParentPtr>> asked;
};

// Points of the band a notched phone leaves around a bar at a screen's top, given where the
// bar stands in the window: above it upright (the bar 44 points down), beside it at both
// sides when held sideways (the screen 44 points in).
inline std::vector<CGPoint> notchBandAround(CGRect bar, double windowWidth, bool sideways) {
    if (sideways)
        return {{2, CGRectGetMidY(bar)}, {42, CGRectGetMinY(bar) + 2}, {windowWidth - 2, CGRectGetMidY(bar)},
                {windowWidth - 42, CGRectGetMaxY(bar) - 2}};
    return {{2, 2}, {windowWidth / 2, 20}, {windowWidth - 2, 42}};
}

// The tables screen of a MySQL database: one page of the fake bridge's table list.
inline BridgeScreenDataPtr tablesScreen() {
    auto screen = std::make_shared<BridgeScreenData>();
    screen->id = "SCREEN_MYSQL_TABLE";
    screen->application = APP_MYSQL;
    screen->title = "Tables";
    screen->dataController = Class<BaseDataController>::named("TableDataController");
    screen->buttonBits = BitManager::createButtonVector({7, 27, 5, 8, 40, 12, 4, 35});
    screen->brigeType = kTablesType;
    screen->bridgeMethod = "Execute";
    screen->bridgeParameters.setObject(Value("SCREEN_MYSQL_DATABASES"), "SCHEMA_NAME");
    screen->keyFields = {"Name"};
    screen->childscreen = "SCREEN_QUERY_STUDIO";
    screen->toSegue = SEGUE_MENU;
    screen->disclosure = true;
    return screen;
}

class BridgeScreenTest : public ScreenHome {
protected:
    void SetUp() override {
        ScreenHome::SetUp();
        registerClass(Class<Object>::of<TableDataController>("TableDataController"));
        registry = std::make_shared<RecordingRegistry>();
        std::dynamic_pointer_cast<StelvaneAppDelegate>(delegate())->setScreenRegistry(registry);
        installTheme();
        BridgeCaller::setToken("session-token-0123456789");
        BridgeCaller::setAppToken(kAppToken);
        pointAt(bridge.port());
        UIStoryboard::mainStoryboard()->removeAll();
        UIStoryboard::mainStoryboard()->registerScene("MainCollectionViewController", [] { return std::make_shared<TestGrid>(); });
        UIStoryboard::mainStoryboard()->registerSegue(SEGUE_MENU, "MainCollectionViewController");
        UIStoryboard::mainStoryboard()->registerSegue(SEGUE_MENUS1, "MainCollectionViewController");
    }
    void TearDown() override {
        // Every text the screens asked for has its entry in the English table.
        strings.stop();
        EXPECT_EQ(strings.missingFromEnglishTable(), std::vector<std::string>{}) << "missing strings";
        UIStoryboard::mainStoryboard()->removeAll();
        BridgeCaller::setToken(std::nullopt);
        BridgeCaller::setAppToken(std::nullopt);
        ScreenHome::TearDown();
    }

    static void pointAt(int port, std::int64_t timeout = FakeBridge::answerTimeOut()) {
        auto record = std::make_shared<Bridge>();
        record->setServer("127.0.0.1");
        record->setPort(port);
        record->setSsl(false);
        record->setTimeout(timeout);
        BridgeCaller::setBridgeUrl(record);
    }

    // The databases list with "sales" selected, as a node above the tables screen.
    ParentPtr databasesNode() {
        databasesScreen_ = std::make_shared<BridgeScreenData>();
        databasesScreen_->id = "SCREEN_MYSQL_DATABASES";
        databasesScreen_->application = APP_MYSQL;
        databases_ = std::make_shared<TableDataController>();
        auto table = std::make_shared<ResponseTable>();
        for (auto [name, order] : {std::pair{"SCHEMA_NAME", 1}, std::pair{"OWNER", 2}}) {
            auto column = std::make_shared<ResponseColumn>();
            column->Name = name;
            column->Order = std::uint64_t(order);
            column->Hide = "N";
            table->Columns.push_back(column);
        }
        databases_->setTable(table);
        auto row = std::make_shared<ResponseRow>();
        for (auto [order, value] : {std::pair{2, "root"}, std::pair{1, "sales"}}) {
            row->Columns.push_back(ResponseRowColumn{.Column = std::uint64_t(order), .Value = Value(value)});
        }
        auto node = std::make_shared<Parent>();
        node->setScreen(databasesScreen_);
        node->setDataController(databases_);
        node->setData(Value(row));
        return node;
    }

    // A grid of the screen under a navigation controller on the window, loaded and shown.
    std::shared_ptr<TestGrid> showGrid(UIDriver& driver, ScreenDataPtr screen, ParentPtr parent) {
        auto grid = TestGrid::make(std::move(screen), std::move(parent));
        navigation = std::make_shared<UINavigationController>(grid);
        driver.setRoot(navigation);
        driver.settle();
        return grid;
    }
    // Loads the grid's first page and waits for it.
    bool loadFirstPage(const std::shared_ptr<TestGrid>& grid) {
        const int before = grid->afterLoads;
        grid->data()->loadData(grid->parent());
        return runUntil([&] { return grid->afterLoads > before; });
    }
    // What the fake bridge was last sent.
    Value lastBody() {
        auto sent = bridge.requests();
        return sent.empty() ? Value() : sent.back().json;
    }
    static std::vector<MessageAlert> alerts() { return MessageHelper::recorder().messages(); }

    StringsRecorder strings;
    FakeBridge bridge;
    std::shared_ptr<RecordingRegistry> registry;
    std::shared_ptr<UINavigationController> navigation;
    BridgeScreenDataPtr databasesScreen_;
    TableDataControllerPtr databases_;
};
