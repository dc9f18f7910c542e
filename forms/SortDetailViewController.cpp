/*
 * Builds the sort form in two steps: createForm gives a titled root without sections, and
 * createFields resets it and adds the column choice and direction, then the save section last.
 */
#include "forms/SortDetailViewController.h"

#include "forms/FormBooleanElement.h"
#include "forms/FormRadioElement.h"
#include "forms/FormSection.h"
#include "foundation/LocalizedStrings.h"

FormRootElementPtr SortDetailViewController::createForm() { return emptyRoot(LocalizedStrings::SortColumns()); }

void SortDetailViewController::createFields() {
    resetRoot(LocalizedStrings::SortColumns());
    const FormRootElementPtr& tree = root();
    // Without a root there is nothing to attach sections to, so the form is left alone.
    if (!tree) return;
    auto fields = std::make_shared<FormSection>();
    FormRadioElementPtr column = FormRadioElement::initWithItems(columnItems(), 0, LocalizedStrings::Column());
    column->setBind("selectedItem:Header");
    fields->addElement(column);
    auto ascending = std::make_shared<FormBooleanElement>(LocalizedStrings::Ascending(), true);
    ascending->setBind("boolValue:Ascending");
    fields->addElement(ascending);
    tree->addSection(fields);

    tree->addSection(saveSection());
}
