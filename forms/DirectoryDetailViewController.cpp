/*
 * Builds a form with a single name field and a save section, and on saving puts the typed name
 * into the row before the caller's data controller gets it.
 */
#include "forms/DirectoryDetailViewController.h"

#include "forms/FormEntryElement.h"
#include "forms/FormSection.h"
#include "foundation/LocalizedStrings.h"
#include "platform/foundation/KeyValueCoding.h"

FormRootElementPtr DirectoryDetailViewController::createForm() { return createFormWithTitle(LocalizedStrings::CreateFolder()); }

FormRootElementPtr DirectoryDetailViewController::createFormWithTitle(const std::string& title) {
    auto root = std::make_shared<FormRootElement>();
    root->setGrouped(true);
    root->setControllerName("DirectoryDetailViewController");
    root->setTitle(title);
    auto name = std::make_shared<FormEntryElement>(LocalizedStrings::Name(), Value());
    name->setBind("textValue:name");
    auto fields = std::make_shared<FormSection>();
    fields->addElement(name);
    root->addSection(fields);
    root->addSection(saveSection());
    return root;
}

void DirectoryDetailViewController::Save(const Value& values, const std::shared_ptr<DetailForm>& sender) {
    BaseDataControllerPtr data = callerDataController();
    // With no data controller or no row, nothing is saved and sender is not told.
    if (!data || currentRow().isNone()) return;
    // The name is set on this local value, so it must go back through setCurrentRow for the form
    // and the data controller to hold the same row.
    Value row = currentRow();
    ::setValueForKey(row, "name", values["name"]);
    // A dictionary row is a value: the renamed one is the form's row from now on.
    setCurrentRow(row);
    data->saveRow(row, sender);
}
