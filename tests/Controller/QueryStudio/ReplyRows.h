#pragma once

// Until the query-result screen lands: its rows, the first table of the studio's reply, taken
// from the screen below as that screen's data controller takes them (tests and the benchmark).

#include <string>

#include "screens/BaseDataController.h"
#include "screens/Parent.h"

class ReplyRows : public BaseDataController {
public:
    std::string className() const override { return "ReplyRows"; }
    void loadData(const ParentPtr& parent) override {
        auto reply = parent && parent->dataController() ? parent->dataController()->matrixResponse() : nullptr;
        if (!reply || reply->Tables.empty()) return;
        setTable(reply->Tables[0]);
        Array rows;
        rows.reserve(reply->Tables[0]->Rows.size());
        for (const ResponseRowPtr& row : reply->Tables[0]->Rows) rows.push_back(Value(row));
        setRows(std::move(rows));
    }
};
