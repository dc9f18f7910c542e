#include "forms/ConditionDetailViewController.h"

#include "forms/FormRadioElement.h"
#include "forms/FormSection.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/NSDictionary+RunTime.h"
#include "screens/Parent.h"

void ConditionDetailViewController::loadView() {
    QuickDetailViewController::loadView();
    if (!root()) return;
    for (const FormSectionPtr& section : root()->sections())
        for (const FormElementPtr& element : section->elements())
            if (auto choice = std::dynamic_pointer_cast<FormRadioElement>(element); choice && !choice->hasValidSelection())
                choice->setSelectedDirectly(0);
}

std::optional<bool> ConditionDetailViewController::Save(const Value& values) {
    BaseDataControllerPtr data = callerDataController();
    auto condition = currentRow().asObject();
    if (!data || !condition) return false;
    classFromDictionary(values, *condition);
    return data->saveRow(currentRow());
}

ResponseTablePtr ConditionDetailViewController::openerTable() const {
    auto caller = callingViewController();
    ParentPtr node = caller ? caller->parent() : nullptr;
    BaseDataControllerPtr opener = node ? node->dataController() : nullptr;
    return opener ? opener->table() : nullptr;
}

Array ConditionDetailViewController::columnItems() const {
    Array items{Value(LocalizedStrings::None())};
    if (ResponseTablePtr table = openerTable())
        for (const ResponseColumnPtr& column : table->Columns)
            if (column && column->Header) items.emplace_back(*column->Header);
    return items;
}

FormRootElementPtr ConditionDetailViewController::emptyRoot(const std::string& title) const {
    auto root = std::make_shared<FormRootElement>();
    root->setGrouped(true);
    root->setControllerName(className());
    root->setTitle(title);
    return root;
}

void ConditionDetailViewController::resetRoot(const std::string& title) {
    const FormRootElementPtr& tree = root();
    if (!tree) return;
    tree->removeAllSections();
    tree->setGrouped(true);
    tree->setTitle(title);
}
