#pragma once

// The form of a work item, added or edited on a work-item list: the type (chosen when adding,
// shown when editing), title, detail, area, iteration, state, reason and the user it is
// assigned to, then Save. Its choices are the list's lookups, asked before the form is built
// (when one a save needs fails the form does not open), with the item's own area, iteration and
// assignee among them; without users to choose from the user's name is typed. The list checks
// the item and sends it; the form closes when the bridge has taken it.

#include "forms/QuickDetailViewController.h"

class WorkItemDetailViewController : public QuickDetailViewController {
public:
    std::string className() const override { return "WorkItemDetailViewController"; }

    // The list's lookups, asked of the bridge before the tree is built from them.
    void fetchLookups(std::function<void()> ready) override;
    FormRootElementPtr createForm() override;
    using QuickDetailViewController::createForm;
    // The item's own area, iteration and assignee are offered beside what the lookups listed.
    void loadData(const Value& row) override;
    // The values into the work item, handed to the list with this form as sender.
    void Save(const Value& values, const std::shared_ptr<DetailForm>& sender) override;
    using QuickDetailViewController::Save;
    CGSize popupContentSize() const override { return {600, 525}; }
};
