#pragma once

// The filter screen: the filters of the screen that opened it, one tile each showing the
// filter's SQL text. Edited with the filter form; the search button applies them.

#include <string>

#include "screens/QueryConditionDataController.h"

class FilterDataController : public QueryConditionDataController {
public:
    std::string className() const override { return "FilterDataController"; }

    // A tile holding the filter: its SQL text, the filter image.
    std::shared_ptr<MenuGridData> getMenuGridData(std::uint64_t row) override;

protected:
    std::shared_ptr<Object> newCondition() const override;
    Array conditionsOf(BaseDataController& opener) const override;
    void setConditions(BaseDataController& opener, const Array& conditions) const override;
    std::vector<std::optional<std::string>> choices(const Object& condition) const override;
    // SQL = "AndOr Header Operator Value".
    void describe(Object& condition) const override;
};
