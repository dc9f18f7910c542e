/*
 * Shows the opener's sort keys as tiles and hands the edited list back. conditionsOf wraps the
 * opener's sorts as rows, and setConditions turns such rows back into sorts and puts them in place
 * of the opener's list.
 */
#include "screens/SortDataController.h"

#include "bridge/Sort.h"
#include "foundation/LocalizedStrings.h"
#include "screens/GridViewControllerProtocol.h"

std::shared_ptr<MenuGridData> SortDataController::getMenuGridData(std::uint64_t index) {
    const Value row = getRowData(index);
    auto sort = row.asObjectOf<Sort>();
    if (!sort) return nullptr;
    MenuGridDataPtr tile = MenuGridData::initWithData(row);
    // A sort with the header "Name" and Ascending false reads "Name " plus the localized word for
    // descending; a missing header leaves the space in front.
    tile->Menu = sort->Header.value_or("") + " " + (sort->Ascending ? LocalizedStrings::Ascending() : LocalizedStrings::Descending());
    tile->Image = "sortmetro";
    return tile;
}

void SortDataController::editRow(std::uint64_t index) {
    auto grid = mainGridViewController();
    // The index is checked against the active rows, which a search may have narrowed, before the
    // selection that editRow() works on is moved.
    if (!grid || index >= activeRows().size()) return;
    grid->setSelectedRow(std::int64_t(index));
    editRow();
}

std::shared_ptr<Object> SortDataController::newCondition() const {
    auto sort = std::make_shared<Sort>();
    sort->Ascending = true;
    return sort;
}

Array SortDataController::conditionsOf(BaseDataController& opener) const {
    Array conditions;
    for (const SortPtr& sort : opener.sorts()) conditions.emplace_back(sort);
    return conditions;
}

void SortDataController::setConditions(BaseDataController& opener, const Array& conditions) const {
    std::vector<SortPtr> sorts;
    for (const Value& row : conditions)
        if (auto sort = row.asObjectOf<Sort>()) sorts.push_back(sort);
    // The whole list is replaced, so empty conditions clear the opener's sorting.
    opener.sorts() = std::move(sorts);
}

std::vector<std::optional<std::string>> SortDataController::choices(const Object& condition) const {
    const auto* sort = dynamic_cast<const Sort*>(&condition);
    if (!sort) return {};
    return {sort->Header};
}
