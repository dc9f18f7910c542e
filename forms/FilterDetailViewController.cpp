/*
 * Makes the filter form in two steps: createForm returns a root with only its title, and
 * createFields later fills it with rows bound to the condition's keys.
 */
#include "forms/FilterDetailViewController.h"

#include "forms/FormEntryElement.h"
#include "forms/FormRadioElement.h"
#include "forms/FormSection.h"
#include "foundation/LocalizedStrings.h"

// "None" has to stay first: the base class takes a choice as not made only when index 0 is
// selected and its text is "None".
Array FilterDetailViewController::operatorItems() {
    return {Value(LocalizedStrings::None()),
            Value(LocalizedStrings::EqualTo()),
            Value(LocalizedStrings::NotEqualTo()),
            Value(LocalizedStrings::GreaterThan()),
            Value(LocalizedStrings::GreaterThanOrEqualTo()),
            Value(LocalizedStrings::LessThan()),
            Value(LocalizedStrings::LessThanOrEqualTo()),
            Value(LocalizedStrings::Contains()),
            Value(LocalizedStrings::NotContains())};
}

FormRootElementPtr FilterDetailViewController::createForm() { return emptyRoot(LocalizedStrings::Filter()); }

void FilterDetailViewController::createFields() {
    // Old sections are removed first, so a second call does not double the rows. Without a root
    // this does nothing, hence the check below.
    resetRoot(LocalizedStrings::Filter());
    const FormRootElementPtr& tree = root();
    if (!tree) return;
    auto fields = std::make_shared<FormSection>();
    const std::string andOr = LocalizedStrings::And() + "/" + LocalizedStrings::Or();
    fields->addElement(radioChoice({Value(LocalizedStrings::None()), Value(LocalizedStrings::And()), Value(LocalizedStrings::Or())},
                              andOr, "selectedItem:AndOr"));
    // If the opener has no table, "None" is the only item.
    fields->addElement(radioChoice(columnItems(), LocalizedStrings::Column(), "selectedItem:Header"));
    fields->addElement(radioChoice(operatorItems(), LocalizedStrings::Operator(), "selectedItem:Operator"));
    auto value = std::make_shared<FormEntryElement>(LocalizedStrings::Value(), Value());
    value->setBind("textValue:Value");
    fields->addElement(value);
    tree->addSection(fields);

    tree->addSection(saveSection());
}
