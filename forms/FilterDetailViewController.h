#pragma once

// The form of one filter of the filter screen: "And"/"Or", a column of the screen under it,
// an operator and a value. Its choices are made when the view loads, from the columns of the
// screen under the filter screen. The radio rows keep the chosen texts; "None" means nothing
// was chosen, which the filter screen refuses.

#include <string>

#include "forms/ConditionDetailViewController.h"

class FilterDetailViewController : public ConditionDetailViewController {
public:
    std::string className() const override { return "FilterDetailViewController"; }

    // "None" and the eight operators, in the order the form lists them.
    static Array operatorItems();

    using QuickDetailViewController::createForm;
    // Titled "Filter", with no sections yet.
    FormRootElementPtr createForm() override;
    void createFields() override;
    CGSize popupContentSize() const override { return {600, 350}; }
};
