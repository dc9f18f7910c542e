#pragma once

// The screens above the one under test, as a person leaves them: each with the row selected
// on it, held as the node a segue hands down. The helper keeps the records, nodes and data
// controllers alive (nodes hold them weakly) until it goes.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/QuorAppDelegate.h"
#include "screens/Parent.h"
#include "screens/TableDataController.h"
#include "tests/screens/ScreenTesting.h"

using Cells = std::vector<std::pair<std::string, Value>>;

// A screen of the chain and the row selected on it.
struct Step {
    std::string screen;
    Cells row;
};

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
