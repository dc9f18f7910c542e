#pragma once

// Answers the form table's selection, height, header, footer and editing-style questions
// from the element tree and the root's look. The table owns it; it holds the table weakly.

#include <memory>

#include "platform/ui/UITableView.h"

class FormDialogTableView;

class FormDialogTableDelegate : public UITableViewDelegate {
public:
    // initForTableView:
    explicit FormDialogTableDelegate(const std::shared_ptr<FormDialogTableView>& tableView) : tableView_(tableView) {}

    std::optional<NSIndexPath> willSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override {
        return indexPath;
    }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void accessoryButtonTappedForRowWithIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(UITableView& tableView, std::int64_t section) override;
    std::optional<double> heightForFooterInSection(UITableView& tableView, std::int64_t section) override;
    UIViewPtr viewForHeaderInSection(UITableView& tableView, std::int64_t section) override;
    UIViewPtr viewForFooterInSection(UITableView& tableView, std::int64_t section) override;
    void willDisplayCell(UITableView& tableView, UITableViewCell& cell, const NSIndexPath& indexPath) override;
    // Delete where the section lets rows be deleted, else none.
    UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    // A dragged row stays in its own sorting section: anywhere else it goes back.
    NSIndexPath targetIndexPathForMoveFromRowAtIndexPath(UITableView& tableView, const NSIndexPath& sourceIndexPath,
                                                         const NSIndexPath& proposedDestinationIndexPath) override;

private:
    std::weak_ptr<FormDialogTableView> tableView_;
};
