#pragma once

// The query-result screen: shows an answer the screen under it already holds (the query
// studio's last answer, or what another screen left in its extra data). No bridge call.

#include <string>

#include "screens/TableDataController.h"

class QueryResultDataController : public TableDataController {
public:
    std::string className() const override { return "QueryResultDataController"; }

    // The parent's answer: its first table's rows, and the table picker when there are more.
    // An answer without tables shows no rows.
    void loadData(const ParentPtr& parent) override;
    bool isAsyncLoad() const override { return false; }
};
