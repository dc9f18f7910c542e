#include "Controller/VisualStudio/TemplateSelectDataController.h"

const ActionTable& TemplateSelectDataController::classActions() {
    static const ActionTable table = ActionTable::declare<TemplateSelectDataController>(TableDataController::classActions())
                                         .action("projectTemplateParameters", &TemplateSelectDataController::projectTemplateParameters);
    return table;
}

ListSelectViewControllerPtr TemplateSelectDataController::listSelectViewController() const {
    return std::dynamic_pointer_cast<ListSelectViewController>(viewController());
}

void TemplateSelectDataController::tapOnDisclosure(std::uint64_t row) {
    ListSelectViewControllerPtr list = listSelectViewController();
    if (list && list->listSelectHandler && row < count()) list->listSelectHandler(getRowData(row), std::int64_t(row));
}

Value TemplateSelectDataController::projectTemplateParameters() {
    ListSelectViewControllerPtr list = listSelectViewController();
    return Value(list ? list->rows : Array{});
}
