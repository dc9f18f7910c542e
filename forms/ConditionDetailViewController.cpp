#include "forms/ConditionDetailViewController.h"

#include <optional>
#include <string_view>

#include "forms/FormRadioElement.h"
#include "forms/FormSection.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/NSDictionary+RunTime.h"
#include "screens/ColumnsRowViewController.h"
#include "screens/Parent.h"

namespace {

// The condition's key a choice is bound to by its item ("selectedItem:Header" gives Header).
std::optional<std::string> chosenItemKey(const FormRadioElement& choice) {
    constexpr std::string_view prefix = "selectedItem:";
    const std::string& bind = choice.bind();
    if (!bind.starts_with(prefix)) return std::nullopt;
    const std::size_t comma = bind.find(',');
    std::string key = bind.substr(prefix.size(), comma == std::string::npos ? std::string::npos : comma - prefix.size());
    while (!key.empty() && key.back() == ' ') key.pop_back();
    return key.empty() ? std::nullopt : std::optional(key);
}

// Every choice of these forms lists "None" first, for nothing chosen; a column may have the
// same header, further down.
bool choseNothing(const FormRadioElement& choice) {
    return choice.selected() == 0 && !choice.items().empty() && choice.items().front().stringValue() == LocalizedStrings::None();
}

// Whether a person knows the column by a name: a header not blank, over no pictures (a picture
// column's header is never shown). A hidden column keeps its name.
bool isNamed(const ResponseColumn& column) {
    if (column.Name && ColumnsRowViewController::isImageColumn(*column.Name)) return false;
    return column.Header && column.Header->find_first_not_of(" \t\r\n") != std::string::npos;
}

template <typename Visit>
void eachChoice(const FormRootElementPtr& root, Visit visit) {
    if (!root) return;
    for (const FormSectionPtr& section : root->sections())
        for (const FormElementPtr& element : section->elements())
            if (auto choice = std::dynamic_pointer_cast<FormRadioElement>(element)) visit(*choice);
}

}  // namespace

void ConditionDetailViewController::loadView() {
    QuickDetailViewController::loadView();
    auto condition = currentRow().asObject();
    // A condition on a column (its Column found) whose header reads "None" chose that column,
    // not the first item.
    const bool hasColumn = condition && !condition->valueForKey("Column").isNone();
    eachChoice(root(), [&](FormRadioElement& choice) {
        if (!choice.hasValidSelection()) choice.setSelectedDirectly(0);
        if (!hasColumn || !choseNothing(choice)) return;
        const Array& items = choice.items();
        for (std::size_t k = 1; k < items.size(); ++k)
            if (items[k].stringValue() == LocalizedStrings::None()) {
                choice.setSelectedDirectly(std::int64_t(k));
                return;
            }
    });
}

std::optional<bool> ConditionDetailViewController::Save(const Value& values) {
    BaseDataControllerPtr data = callerDataController();
    auto condition = currentRow().asObject();
    if (!data || !condition) return false;
    classFromDictionary(values, *condition);
    // Nothing chosen leaves the value unset, which the check refuses; a column named "None"
    // keeps its header.
    eachChoice(root(), [&](FormRadioElement& choice) {
        if (auto key = chosenItemKey(choice); key && choseNothing(choice)) condition->setValueForKey(*key, Value());
    });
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
            if (column && isNamed(*column)) items.emplace_back(*column->Header);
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
