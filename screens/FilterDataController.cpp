/*
 * Supplies the filter-specific parts of a query condition screen: making a condition, reading and
 * writing the opener's list, and composing the text a tile shows. The base class works with plain
 * objects, so each method casts back to Filter and does nothing, or returns nothing, for another
 * kind.
 */
#include "screens/FilterDataController.h"

#include "bridge/Filter.h"

std::shared_ptr<MenuGridData> FilterDataController::getMenuGridData(std::uint64_t index) {
    const Value row = getRowData(index);
    auto filter = row.asObjectOf<Filter>();
    if (!filter) return nullptr;
    MenuGridDataPtr tile = MenuGridData::initWithData(row);
    tile->Menu = filter->SQL.value_or("");
    tile->Image = "filtermetro";
    return tile;
}

std::shared_ptr<Object> FilterDataController::newCondition() const { return std::make_shared<Filter>(); }

Array FilterDataController::conditionsOf(BaseDataController& opener) const {
    Array conditions;
    for (const FilterPtr& filter : opener.filters()) conditions.emplace_back(filter);
    return conditions;
}

// Replaces the opener's whole list in row order; rows that are not filters are left out, and an
// empty array clears it.
void FilterDataController::setConditions(BaseDataController& opener, const Array& conditions) const {
    std::vector<FilterPtr> filters;
    for (const Value& row : conditions)
        if (auto filter = row.asObjectOf<Filter>()) filters.push_back(filter);
    opener.filters() = std::move(filters);
}

std::vector<std::optional<std::string>> FilterDataController::choices(const Object& condition) const {
    const auto* filter = dynamic_cast<const Filter*>(&condition);
    if (!filter) return {};
    return {filter->AndOr, filter->Header, filter->Operator};
}

void FilterDataController::describe(Object& condition) const {
    auto* filter = dynamic_cast<Filter*>(&condition);
    if (!filter) return;
    // Missing parts become empty but their spaces stay: without AndOr, "Name", "=" and "5" give "
    // Name = 5" with a leading space.
    filter->SQL = filter->AndOr.value_or("") + " " + filter->Header.value_or("") + " " + filter->Operator.value_or("") + " " +
                  filter->Value.value_or("");
}
