/*
 * Links a list of templates to the choices its host screen was given. The host is asked for them
 * on every call, so opening a row and loading the rows both work from what the screen holds at
 * that moment.
 */
#include "Controller/VisualStudio/TemplateSelectDataController.h"

#include "screens/DataControllerHost.h"

const ActionTable& TemplateSelectDataController::classActions() {
    static const ActionTable table = ActionTable::declare<TemplateSelectDataController>(TableDataController::classActions())
                                         .action("projectTemplateParameters", &TemplateSelectDataController::projectTemplateParameters);
    return table;
}

std::shared_ptr<ListChoices> TemplateSelectDataController::listChoices() const {
    auto screen = host();
    return screen ? screen->listChoices() : nullptr;
}

void TemplateSelectDataController::tapOnDisclosure(std::uint64_t row) {
    auto list = listChoices();
    // With 3 rows, row 3 stops here before getRowData is asked for it.
    if (list && row < count()) list->choose(getRowData(row), std::int64_t(row));
}

Value TemplateSelectDataController::projectTemplateParameters() {
    auto list = listChoices();
    return Value(list ? list->choices() : Array{});
}
