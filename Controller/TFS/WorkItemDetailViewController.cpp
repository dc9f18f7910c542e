/*
 * Builds the work-item form from the lookups of the list on screen, fills it from the item and
 * hands the edited item back to the list it was called from. fetchLookups() has to finish before
 * createForm(), which reads the lists it brought, and loadData() then works on the finished tree.
 * The names after the colon in the binds are WorkItem's property names, which is how a value finds
 * its field.
 */
#include "Controller/TFS/WorkItemDetailViewController.h"

#include <algorithm>

#include "Controller/TFS/TFSBridgeDataController.h"
#include "Controller/TFS/WorkItem.h"
#include "forms/FormEntryElement.h"
#include "forms/FormLabelElement.h"
#include "forms/FormMultilineElement.h"
#include "forms/FormRadioElement.h"
#include "forms/FormSection.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/NSDictionary+RunTime.h"
#include "foundation/QuorAppDelegate.h"
#include "screens/BaseViewController.h"

namespace {

std::shared_ptr<FormRadioElement> choice(const std::string& title, const std::vector<std::string>& items, const std::string& bind) {
    Array values(items.begin(), items.end());
    auto element = FormRadioElement::initWithItems(std::move(values), 0, title);
    element->setBind(bind);
    return element;
}

std::shared_ptr<FormMultilineElement> text(const std::string& title, const std::string& bind) {
    auto element = std::make_shared<FormMultilineElement>(title, std::nullopt);
    element->setBind(bind);
    return element;
}

// The work-item list on screen: the form is opened from it.
TFSBridgeDataControllerPtr visibleList() {
    auto shown = std::dynamic_pointer_cast<BaseViewController>(QuorAppDelegate::ApplicationDelegate()->currentViewController());
    return shown ? std::dynamic_pointer_cast<TFSBridgeDataController>(shown->dataController()) : nullptr;
}

}  // namespace

void WorkItemDetailViewController::fetchLookups(std::function<void()> ready) {
    // Without a list there is nothing to ask, so ready runs at once rather than leaving the caller
    // waiting; createForm() returns null when it finds no list either.
    if (TFSBridgeDataControllerPtr list = visibleList()) return list->fetchWorkItemLookups(std::move(ready));
    ready();
}

FormRootElementPtr WorkItemDetailViewController::createForm() {
    TFSBridgeDataControllerPtr list = visibleList();
    if (!list) return nullptr;
    // Mode 2 is editing; any other value builds the form for adding.
    const bool edit = list->workItemMode() == 2;

    auto root = std::make_shared<FormRootElement>();
    root->setGrouped(true);
    root->setControllerName("WorkItemDetailViewController");
    root->setTitle(LocalizedStrings::getLocalizedString(edit ? "Edit WorkItem" : "Add WorkItem"));

    auto section = std::make_shared<FormSection>();
    if (edit) {
        // The type of an item is shown, not changed.
        auto type = std::make_shared<FormLabelElement>("Type", Value(""));
        type->setBind("value:Type");
        section->addElement(type);
    } else {
        section->addElement(choice("Type", list->getWorkItemTypes(), "selectedItem:Type"));
    }
    section->addElement(text("Title", "textValue:Title"));
    section->addElement(text("Detail", "textValue:Description"));
    section->addElement(choice("Area", list->getAreas(), "selectedItem:AreaPath"));
    section->addElement(choice("Iteration", list->getIterations(), "selectedItem:IterationPath"));
    section->addElement(choice("State", list->getStates(), "selectedItem:State"));
    section->addElement(choice("Reason", list->getReasons(), "selectedItem:Reason"));
    // No users to choose from (the bridge listed none, so "None" alone, or the lookup failed):
    // the name is typed.
    const std::vector<std::string> users = list->getValidUsers();
    // None counts as an entry: None alone is size 1 and gives the text field, None and one user is
    // size 2 and gives the choice.
    if (users.size() <= 1) {
        auto assigned = std::make_shared<FormEntryElement>("Assigned to", Value());
        assigned->setBind("textValue:AssignedTo");
        section->addElement(assigned);
    } else {
        section->addElement(choice("Assigned to", users, "selectedItem:AssignedTo"));
    }
    root->addSection(section);
    root->addSection(saveSection());
    return root;
}

void WorkItemDetailViewController::loadData(const Value& row) {
    // A lookup that failed or listed nothing, or lists other values than the item's own: the
    // item's value is offered beside them, so that it shows chosen, as the save sends it,
    // rather than a blank.
    static const std::pair<const char*, std::optional<std::string> WorkItem::*> choices[] = {
        {"selectedItem:AreaPath", &WorkItem::AreaPath},
        {"selectedItem:IterationPath", &WorkItem::IterationPath},
        {"selectedItem:AssignedTo", &WorkItem::AssignedTo}};
    auto item = row.asObjectOf<WorkItem>();
    // With no work item or no form tree the loop runs over an empty list, and only the base
    // class's loading is left.
    for (const FormSectionPtr& section : item && root() ? root()->sections() : std::vector<FormSectionPtr>{})
        for (const FormElementPtr& element : section->elements()) {
            auto radio = std::dynamic_pointer_cast<FormRadioElement>(element);
            for (const auto& [bind, field] : choices) {
                const std::optional<std::string>& own = (*item).*field;
                // Labels and text fields are not radios and are passed over, as the assignee is
                // when the name is typed. An unset or empty value adds no item.
                if (!radio || radio->bind() != bind || !own || own->empty()) continue;
                Array items = radio->items();
                // The test keeps a value from being listed twice. With the items None and North,
                // an item whose area is South gets None, North, South; one whose area is North
                // changes nothing.
                if (std::find(items.begin(), items.end(), Value(*own)) == items.end()) {
                    items.emplace_back(*own);
                    radio->setItems(std::move(items));
                }
            }
        }
    // Comes after the loop, so that the item's values are among the choices by the time the base
    // class loads the row.
    QuickDetailViewController::loadData(row);
}

void WorkItemDetailViewController::Save(const Value& values, const std::shared_ptr<DetailForm>& sender) {
    auto item = currentRow().asObjectOf<WorkItem>();
    auto list = std::dynamic_pointer_cast<TFSBridgeDataController>(callerDataController());
    // Nothing is written or sent unless the row is a work item and the form was called from a TFS
    // list.
    if (!item || !list) return;
    // Writes into the row's own object, so this has to come before saveRow(), which is given that
    // same object.
    classFromDictionary(values, WorkItem::classProperties(), *item);
    list->saveRow(Value(item), sender);
}
