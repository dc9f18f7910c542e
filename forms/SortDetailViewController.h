#pragma once

// The form of one sort of the sort screen: a column of the screen under it and the direction.
// Its column choice is made when the view loads; "None" means nothing was chosen.

#include <string>

#include "forms/ConditionDetailViewController.h"

class SortDetailViewController : public ConditionDetailViewController {
public:
    std::string className() const override { return "SortDetailViewController"; }

    using QuickDetailViewController::createForm;
    // Titled "Sort Columns", with no sections yet.
    FormRootElementPtr createForm() override;
    void createFields() override;
    CGSize popupContentSize() const override { return {600, 275}; }
};
