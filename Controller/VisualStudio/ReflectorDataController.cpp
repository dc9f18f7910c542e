#include "Controller/VisualStudio/ReflectorDataController.h"

#include "Controller/VisualStudio/ReplyReading.h"
#include "Controller/VisualStudio/VisualStudioScreenFactory.h"
#include "platform/ui/UINavigationController.h"

const ActionTable& ReflectorDataController::classActions() {
    static const ActionTable table = ActionTable::declare<ReflectorDataController>(TableDataController::classActions())
                                         .action("reflectorParameters", &ReflectorDataController::reflectorParameters)
                                         .action("scriptTouched:", &ReflectorDataController::scriptTouched)
                                         .action("expandcollapseTouched:", &ReflectorDataController::expandcollapseTouched);
    return table;
}

ReflectorViewControllerPtr ReflectorDataController::reflectorViewController() const {
    return std::dynamic_pointer_cast<ReflectorViewController>(viewController());
}

Value ReflectorDataController::reflectorParameters() {
    ReflectorViewControllerPtr level = reflectorViewController();
    if (!level) return Value(Array{});
    std::string openedFrom;
    if (const ParentPtr& node = level->parent()) {
        BaseDataControllerPtr above = node->dataController();
        if (above && above->table()) openedFrom = columnText(node->data(), "Id", above->table()->Columns);
    }
    return Value(Array{Value(level->assemblyId()), Value(openedFrom)});
}

std::shared_ptr<MenuGridData> ReflectorDataController::getMenuGridData(std::uint64_t index) {
    std::shared_ptr<MenuGridData> tile = TableDataController::getMenuGridData(index);
    if (tile && table()) tile->Image = columnText(getRowData(index), "QDGUDP_IMAGE", table()->Columns);
    return tile;
}

void ReflectorDataController::decompile(const Value& row) {
    ReflectorViewControllerPtr level = reflectorViewController();
    auto workspace = level ? level->delegate() : nullptr;
    if (!workspace || !table() || row.isNone()) return;
    workspace->decompile(columnText(row, "Id", table()->Columns), level->assemblyId());
}

void ReflectorDataController::tapOnDisclosure(std::uint64_t index) {
    ReflectorViewControllerPtr level = reflectorViewController();
    if (!level || !table() || index >= count()) return;
    const Value row = getRowData(index);
    auto responseRow = row.asObjectOf<ResponseRow>();
    const std::int64_t children = responseRow ? responseRow->GetColumnValue("ChildCount", table()->Columns).intValue() : 0;
    if (children <= 0) {
        decompile(row);
        return;
    }
    UINavigationController* navigation = level->navigationController();
    if (!navigation) return;
    // The new level's node carries this row, whatever the grid has selected.
    ParentPtr node = level->createParent();
    node->setData(row);
    auto next = std::make_shared<ReflectorViewController>();
    next->setFileInfo(level->fileInfo());
    next->setAssemblyId(level->assemblyId());
    next->setDelegate(level->delegate());
    next->setParent(node);
    next->setScreen(VisualStudioScreenFactory::GetScreen("SCREEN_VISUALSTUDIO_REFLECTOR_ID", node));
    next->setCallingViewController(level);
    navigation->pushViewController(next, true);
}

void ReflectorDataController::scriptTouched(const Value&) {
    ReflectorViewControllerPtr level = reflectorViewController();
    if (level && level->selectedRow() >= 0) decompile(getRowData(std::uint64_t(level->selectedRow())));
}

void ReflectorDataController::expandcollapseTouched(const Value&) {
    ReflectorViewControllerPtr level = reflectorViewController();
    if (!level) return;
    const auto tiles = Class<RowViewContoller>::named("ListSelectRowViewController");
    level->changeRowViewController(level->isRowViewKindOf(tiles) ? Class<RowViewContoller>::named("ListSelectColumnsRowViewController")
                                                                 : tiles);
}
