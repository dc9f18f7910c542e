#pragma once

// A module's screens and forms under test against the fake bridge: the screens above the one
// under test as a person leaves them (each with the row selected on it, held as the node a
// segue hands down), Query Studio as a stub showing the text it was handed, and the forms'
// "visible screen" answered from the test's navigation stack.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/QuorAppDelegate.h"
#include "screens/Parent.h"
#include "screens/TableDataController.h"
#include "tests/forms/DetailFormTesting.h"
#include "tests/screens/ScreenTesting.h"

using Cells = std::vector<std::pair<std::string, Value>>;

// A screen of the chain and the row selected on it.
struct Step {
    std::string screen;
    Cells row;
};

// The chain's records, nodes and data controllers, kept alive (nodes hold them weakly) until
// the helper goes.
class SelectedRows {
public:
    // The node of the screen (its record from the application's registry) with the row
    // selected on it, under `above`; the data controller holds that one row.
    ParentPtr node(const Step& step, const ParentPtr& above,
                   TableDataControllerPtr data = std::make_shared<TableDataController>()) {
        ScreenDataPtr screen = QuorAppDelegate::ApplicationDelegate()->GetScreen(step.screen, above);
        auto table = std::make_shared<ResponseTable>();
        auto row = std::make_shared<ResponseRow>();
        std::uint64_t order = 0;
        for (const auto& [name, value] : step.row) {
            table->Columns.push_back(responseColumn(name.c_str(), name.c_str(), 20, ++order));
            row->Columns.push_back({.Column = order, .Value = value});
        }
        table->Rows.push_back(row);
        data->setTable(table);
        data->setRows(Array{Value(row)});
        auto made = std::make_shared<Parent>();
        made->setScreen(screen);
        made->setParent(above);
        made->setDataController(data);
        made->setData(Value(row));
        keep(screen);
        keep(made);
        keep(data);
        return made;
    }
    // The nodes of the steps in order, each under the one before; the last one.
    ParentPtr chain(const std::vector<Step>& steps, ParentPtr above = nullptr) {
        for (const Step& step : steps) above = node(step, above);
        return above;
    }
    void keep(std::shared_ptr<void> object) { kept_.push_back(std::move(object)); }
    void clear() { kept_.clear(); }

private:
    std::vector<std::shared_ptr<void>> kept_;
};

// What Query Studio would show: the opening screen's extra data.
class StudioStub : public BaseViewController {
public:
    std::string className() const override { return "StudioStub"; }
    void initProperties() override {}
    Value handedOver() const {
        BaseDataControllerPtr opener = parent() ? parent()->dataController() : nullptr;
        return opener ? opener->extraData() : Value();
    }
};

class ModuleFormTest : public DetailFormTest {
protected:
    void SetUp() override {
        DetailFormTest::SetUp();
        UIStoryboard& board = *UIStoryboard::mainStoryboard();
        board.registerScene("StudioStub", [] { return std::make_shared<StudioStub>(); });
        board.registerSegue(SEGUE_QUERY_STUDIO, "StudioStub");
        delegate()->setVisibleViewControllerSource([this]() -> UIViewControllerPtr {
            return navigation ? navigation->visibleViewController() : nullptr;
        });
    }
    void TearDown() override {
        delegate()->setVisibleViewControllerSource(nullptr);
        DetailFormTest::TearDown();
        rows.clear();
    }

    // The bodies sent to the method, in order.
    std::vector<Value> sent(const std::string& method) const {
        std::vector<Value> bodies;
        for (const auto& request : bridge.requests())
            if (request.json["Method"].stringValue() == method) bodies.push_back(request.json);
        return bodies;
    }
    // The studio on top of the stack; nullptr when another screen is.
    StudioStub* studio() const { return dynamic_cast<StudioStub*>(navigation ? navigation->topViewController().get() : nullptr); }

    SelectedRows rows;
};
