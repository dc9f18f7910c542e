#pragma once

// Answers the form table's counts, cells, titles and editing questions from the element tree:
// section indexes are the root's visible sections, rows the section's visible elements. The
// table owns it; it holds the table weakly.

#include <memory>

#include "platform/ui/UITableView.h"

class FormDialogTableView;
class FormElement;
class FormSection;

class FormDialogDataSource : public UITableViewDataSource {
public:
    // initForTableView:
    explicit FormDialogDataSource(const std::shared_ptr<FormDialogTableView>& tableView) : tableView_(tableView) {}

    std::int64_t numberOfSectionsInTableView(UITableView& tableView) override;
    std::int64_t numberOfRowsInSection(UITableView& tableView, std::int64_t section) override;
    UITableViewCellPtr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(UITableView& tableView, std::int64_t section) override;
    std::optional<std::string> titleForFooterInSection(UITableView& tableView, std::int64_t section) override;
    // Rows of sorting sections only.
    bool canMoveRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    bool canEditRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    // A delete the sorting section agrees to removes the row (fading).
    void commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle editingStyle,
                            const NSIndexPath& indexPath) override;
    // The element moves within its section; a move between sections is refused by the
    // delegate and ignored here.
    void moveRowAtIndexPath(UITableView& tableView, const NSIndexPath& sourceIndexPath,
                            const NSIndexPath& destinationIndexPath) override;

    // The visible section and element at a visible index (nullptr past the end).
    static std::shared_ptr<FormSection> sectionAt(const FormDialogTableView& tableView, std::int64_t section);
    static std::shared_ptr<FormElement> elementAt(const FormDialogTableView& tableView, const NSIndexPath& indexPath);

private:
    std::weak_ptr<FormDialogTableView> tableView_;
};
