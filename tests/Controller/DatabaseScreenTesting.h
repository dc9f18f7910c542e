#pragma once

// Database module screens under test, as the application makes them: its registry, classes and
// scenes, the fake bridge with a session and an application token, and chains of the modules'
// screens with chosen rows selected on them. Rows are given as cells (column, value) in order;
// a grid's list is loaded from the fake bridge first, then replaced by the test's row.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ApplicationEntry.h"
#include "bridge/BridgeCaller.h"
#include "platform/foundation/Class.h"
#include "platform/ui/UINavigationController.h"
#include "screens/GenericRowViewController.h"
#include "screens/MainCollectionViewController.h"
#include "screens/TableDataController.h"
#include "tests/foundation/ui/ScreenHome.h"
#include "tests/support/fakebridge/FakeBridge.h"
#include "tests/support/ui/UIDriver.h"

inline constexpr const char* kApplicationToken = "b7d3c2a1-0f4e-4b6a-9c85-6e2d1f0a3b47";

using Cells = std::vector<std::pair<std::string, Value>>;

// One table whose columns are the cells' names, and its row holding the cells.
struct TableRow {
    ResponseTablePtr table;
    ResponseRowPtr row;
};

inline TableRow tableRow(const Cells& cells) {
    TableRow made{std::make_shared<ResponseTable>(), std::make_shared<ResponseRow>()};
    made.table->Name = "Rows";
    std::uint64_t order = 0;
    for (const auto& [name, value] : cells) {
        auto column = std::make_shared<ResponseColumn>();
        column->Name = name;
        column->Header = name;
        column->Order = ++order;
        column->Hide = "N";
        made.table->Columns.push_back(column);
        made.row->Columns.push_back(ResponseRowColumn{.Column = order, .Value = value});
    }
    made.table->Rows.push_back(made.row);
    return made;
}

class DatabaseScreenTest : public ScreenHome {
protected:
    void SetUp() override {
        ScreenHome::SetUp();
        ApplicationEntry::makeDelegate();
        installTheme();
        BridgeCaller::setToken("session-token-0123456789");
        BridgeCaller::setAppToken(kApplicationToken);
        auto record = std::make_shared<Bridge>();
        record->setServer("127.0.0.1");
        record->setPort(bridge.port());
        record->setSsl(false);
        record->setTimeout(FakeBridge::answerTimeOut());
        BridgeCaller::setBridgeUrl(record);
    }
    void TearDown() override {
        navigation.reset();
        kept.clear();
        BridgeCaller::setToken(std::nullopt);
        BridgeCaller::setAppToken(std::nullopt);
        ScreenHome::TearDown();
    }

    // The module's saved servers, where every chain starts: the screens asked for below it go
    // to the module's table.
    ParentPtr savedServers(const std::string& screenId) {
        auto node = std::make_shared<Parent>();
        node->setScreen(keep(delegate()->GetScreen(screenId, nullptr)));
        return node;
    }

    // A node for the screen of that id, asked for from `above`, with a row of the cells
    // selected on it.
    ParentPtr selected(const std::string& screenId, const Cells& cells, const ParentPtr& above) {
        const TableRow made = tableRow(cells);
        auto controller = keep(std::make_shared<TableDataController>());
        controller->setTable(made.table);
        auto node = std::make_shared<Parent>();
        node->setScreen(keep(delegate()->GetScreen(screenId, above)));
        node->setParent(above);
        node->setDataController(controller);
        node->setData(Value(made.row));
        kept.push_back(node);
        return node;
    }

    // The grid of the screen of that id, asked for from `above`, alone on a navigation
    // controller in the window, shown (its list is asked for).
    MainCollectionViewControllerPtr showGrid(UIDriver& driver, const std::string& screenId, const ParentPtr& above) {
        auto grid = std::make_shared<MainCollectionViewController>();
        grid->setScreen(delegate()->GetScreen(screenId, above));
        grid->setParent(above);
        navigation = std::make_shared<UINavigationController>(grid);
        driver.setRoot(navigation);
        driver.settle();
        return grid;
    }

    // The same grid once its list has come, then replaced by one row of the cells, that row
    // selected (none with no cells). The fake bridge's record starts empty after it.
    MainCollectionViewControllerPtr showList(UIDriver& driver, const std::string& screenId, const Cells& cells,
                                             const ParentPtr& above) {
        auto grid = showGrid(driver, screenId, above);
        const BaseDataControllerPtr& rows = grid->dataController();
        EXPECT_TRUE(runUntil([&] { return rows->table() != nullptr; })) << screenId << " loaded no list";
        driver.settle();
        if (!cells.empty()) {
            const TableRow made = tableRow(cells);
            rows->setTable(made.table);
            rows->setRows({Value(made.row)});
            grid->refreshGrid();
            grid->setSelectedRow(0);
        } else {
            rows->setRows({});
            grid->refreshGrid();
            grid->setSelectedRow(-1);
        }
        driver.settle();
        bridge.clearRequests();
        MessageHelper::recorder().clear();
        return grid;
    }

    // Runs the main loop until the grid's calls have been answered and handled.
    void waitForReplies(UIDriver& driver, const MainCollectionViewControllerPtr& grid, std::size_t calls = 1) {
        EXPECT_TRUE(runUntil([&] { return bridge.requestCount() >= calls && grid->hudCount() == 0; }));
        driver.settle();
    }

    // What the fake bridge was sent last: its JSON body.
    Value lastCall() {
        auto sent = bridge.requests();
        return sent.empty() ? Value() : sent.back().json;
    }
    // The positional parameters of the last call after the application token, which must come
    // first.
    Value parametersAfterToken() {
        const Value parameters = lastCall()["Parameters"];
        EXPECT_EQ(parameters[0], Value(kApplicationToken));
        Array rest;
        for (std::size_t i = 1; i < parameters.count(); ++i) rest.push_back(parameters[i]);
        return Value(std::move(rest));
    }

    UIViewController* topScreen() const { return navigation ? navigation->topViewController().get() : nullptr; }
    static std::vector<MessageAlert> alerts() { return MessageHelper::recorder().messages(); }

    template <class T>
    std::shared_ptr<T> keep(std::shared_ptr<T> object) {
        kept.push_back(object);
        return object;
    }

    FakeBridge bridge;
    std::shared_ptr<UINavigationController> navigation;
    // The screens and data controllers the nodes refer to without owning them.
    std::vector<std::shared_ptr<Object>> kept;
};
