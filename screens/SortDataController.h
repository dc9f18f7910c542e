#pragma once

// The sort screen: the sort keys of the screen that opened it, one tile each showing the
// header and the direction. Edited with the sort form; the search button applies them.

#include <cstdint>
#include <string>

#include "screens/QueryConditionDataController.h"

class SortDataController : public QueryConditionDataController {
public:
    std::string className() const override { return "SortDataController"; }

    // A tile holding the sort: "Header Ascending" (or "Descending"), the sort image.
    std::shared_ptr<MenuGridData> getMenuGridData(std::uint64_t row) override;
    // Opens a copy of the sort at that index in the screen's form.
    void editRow(std::uint64_t index);
    using QueryConditionDataController::editRow;

protected:
    // A new sort is ascending.
    std::shared_ptr<Object> newCondition() const override;
    Array conditionsOf(BaseDataController& opener) const override;
    void setConditions(BaseDataController& opener, const Array& conditions) const override;
    std::vector<std::optional<std::string>> choices(const Object& condition) const override;
};
