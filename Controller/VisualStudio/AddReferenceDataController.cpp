/*
 * Serves a pick list whose behaviour comes from the host screen's ListChoices: that object is
 * looked up anew on each call, supplies the bridge parameters and the tile image, and receives the
 * tapped row.
 */
#include "Controller/VisualStudio/AddReferenceDataController.h"

#include "screens/DataControllerHost.h"

const ActionTable& AddReferenceDataController::classActions() {
    static const ActionTable table = ActionTable::declare<AddReferenceDataController>(TableDataController::classActions())
                                         .action("getReferenceParameters", &AddReferenceDataController::getReferenceParameters);
    return table;
}

std::shared_ptr<ListChoices> AddReferenceDataController::listChoices() const {
    auto screen = host();
    return screen ? screen->listChoices() : nullptr;
}

Value AddReferenceDataController::getReferenceParameters() {
    auto list = listChoices();
    return Value(list ? list->choiceParameters() : Array{});
}

void AddReferenceDataController::tapOnDisclosure(std::uint64_t row) {
    auto list = listChoices();
    // A tap past the last row, or on a screen without choices, does nothing.
    if (list && row < count()) list->choose(getRowData(row), std::int64_t(row));
}

std::shared_ptr<MenuGridData> AddReferenceDataController::getMenuGridData(std::uint64_t row) {
    std::shared_ptr<MenuGridData> tile = TableDataController::getMenuGridData(row);
    auto list = listChoices();
    // An empty choiceImage leaves the image the base class gave the tile.
    if (tile && list && !list->choiceImage().empty()) tile->Image = list->choiceImage();
    return tile;
}
