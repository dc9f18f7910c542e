#include "Controller/VisualStudio/ReflectorDataController.h"

#include "Controller/VisualStudio/ReplyReading.h"

const ActionTable& ReflectorDataController::classActions() {
    static const ActionTable table = ActionTable::declare<ReflectorDataController>(TableDataController::classActions())
                                         .action("reflectorParameters", &ReflectorDataController::reflectorParameters)
                                         .action("scriptTouched:", &ReflectorDataController::scriptTouched)
                                         .action("expandcollapseTouched:", &ReflectorDataController::expandcollapseTouched);
    return table;
}

Value ReflectorDataController::reflectorParameters() {
    auto shown = level();
    auto screen = host();
    if (!shown || !screen) return Value(Array{});
    std::string openedFrom;
    if (const ParentPtr& node = screen->parent()) {
        // The parent's row belongs to the table above, so its Id is read with that table's
        // columns, not this one's. Without a parent or its table the second parameter is "".
        BaseDataControllerPtr above = node->dataController();
        if (above && above->table()) openedFrom = columnText(node->data(), "Id", above->table()->Columns);
    }
    return Value(Array{Value(shown->assemblyId()), Value(openedFrom)});
}

std::shared_ptr<MenuGridData> ReflectorDataController::getMenuGridData(std::uint64_t index) {
    std::shared_ptr<MenuGridData> tile = TableDataController::getMenuGridData(index);
    if (tile && table()) tile->Image = columnText(getRowData(index), "QDGUDP_IMAGE", table()->Columns);
    return tile;
}

void ReflectorDataController::decompile(const Value& row) {
    auto shown = level();
    auto workspace = shown ? shown->delegate() : nullptr;
    if (!workspace || !table() || row.isNone()) return;
    workspace->decompile(columnText(row, "Id", table()->Columns), shown->assemblyId());
}

void ReflectorDataController::tapOnDisclosure(std::uint64_t index) {
    auto shown = level();
    if (!shown || !table() || index >= count()) return;
    const Value row = getRowData(index);
    auto responseRow = row.asObjectOf<ResponseRow>();
    const std::int64_t children = responseRow ? responseRow->GetColumnValue("ChildCount", table()->Columns).intValue() : 0;
    if (children <= 0) {
        decompile(row);
        return;
    }
    shown->openRow(row);
}

void ReflectorDataController::scriptTouched(const Value&) {
    auto grid = mainGridViewController();
    if (grid && grid->selectedRow() >= 0) decompile(getRowData(std::uint64_t(grid->selectedRow())));
}

void ReflectorDataController::expandcollapseTouched(const Value&) {
    auto grid = mainGridViewController();
    if (!grid) return;
    const auto tiles = Class<RowViewContoller>::named("ListSelectRowViewController");
    // Toggles between two tile kinds; any kind other than the row list switches to the row list.
    grid->changeRowViewController(grid->isRowViewKindOf(tiles) ? Class<RowViewContoller>::named("ListSelectColumnsRowViewController")
                                                               : tiles);
}
