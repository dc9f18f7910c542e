#include "Controller/VisualStudio/AddReferenceDataController.h"

const ActionTable& AddReferenceDataController::classActions() {
    static const ActionTable table = ActionTable::declare<AddReferenceDataController>(TableDataController::classActions())
                                         .action("getReferenceParameters", &AddReferenceDataController::getReferenceParameters);
    return table;
}

ListSelectViewControllerPtr AddReferenceDataController::listSelectViewController() const {
    return std::dynamic_pointer_cast<ListSelectViewController>(viewController());
}

Value AddReferenceDataController::getReferenceParameters() {
    ListSelectViewControllerPtr list = listSelectViewController();
    return Value(list ? list->bridgeParameters : Array{});
}

void AddReferenceDataController::tapOnDisclosure(std::uint64_t row) {
    ListSelectViewControllerPtr list = listSelectViewController();
    if (list && list->listSelectHandler && row < count()) list->listSelectHandler(getRowData(row), std::int64_t(row));
}

std::shared_ptr<MenuGridData> AddReferenceDataController::getMenuGridData(std::uint64_t row) {
    std::shared_ptr<MenuGridData> tile = TableDataController::getMenuGridData(row);
    ListSelectViewControllerPtr list = listSelectViewController();
    if (tile && list && !list->image.empty()) tile->Image = list->image;
    return tile;
}
