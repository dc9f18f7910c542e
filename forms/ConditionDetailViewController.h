#pragma once

// What the filter and sort forms share: they list the columns of the screen under the filter
// or sort screen (the opener), and a save copies the values into the condition and hands it
// to the filter or sort screen's data controller, which checks it and keeps it.

#include <string>

#include "bridge/ResponseTable.h"
#include "forms/QuickDetailViewController.h"
#include "platform/foundation/Value.h"

class ConditionDetailViewController : public QuickDetailViewController {
public:
    std::string className() const override { return "ConditionDetailViewController"; }

    // The fields bound to the condition; a choice the condition has not made yet shows "None".
    void loadView() override;
    // The values copied into the condition, then the data controller's saveRow.
    std::optional<bool> Save(const Value& values) override;
    using QuickDetailViewController::Save;

protected:
    // The table of the opener: the data controller of the caller's parent node; nullptr when
    // the form was not opened from a filter or sort screen or the opener has no table.
    ResponseTablePtr openerTable() const;
    // "None", then the header of every column of the opener's table a person can name, in
    // order.
    Array columnItems() const;
    // An empty grouped root of the form's class and title, for createForm.
    FormRootElementPtr emptyRoot(const std::string& title) const;
    // The root emptied and titled again, for createFields.
    void resetRoot(const std::string& title);
};
