/*
 * Turns the form's element tree into what a table view asks for: counts, cells, titles and edits.
 * Each answer starts from the root held by the table passed in and goes through visible indexes,
 * so a hidden section or row takes up no number. Nothing is cached here, so the answers follow the
 * tree as it stands at the call. Deleting and reordering change the tree only in sorting sections.
 */
#include "forms/FormDialogDataSource.h"

#include "forms/FormDialogController.h"
#include "forms/FormDialogTableView.h"
#include "forms/FormSection.h"
#include "forms/FormSortingSection.h"

namespace {

}  // namespace

// The sign is tested before the cast because -1 as a std::size_t would become a huge index.
std::shared_ptr<FormSection> FormDialogDataSource::sectionAt(const FormDialogTableView& tableView, std::int64_t section) {
    const FormRootElementPtr& root = tableView.root();
    if (!root || section < 0) return nullptr;
    return root->getVisibleSectionForIndex(std::size_t(section));
}

// Resolves the section first, then the row inside it: path (1, 2) gives the third visible element
// of the second visible section.
std::shared_ptr<FormElement> FormDialogDataSource::elementAt(const FormDialogTableView& tableView, const NSIndexPath& indexPath) {
    std::shared_ptr<FormSection> section = sectionAt(tableView, indexPath.section());
    if (!section || indexPath.row() < 0) return nullptr;
    return section->getVisibleElementForIndex(std::size_t(indexPath.row()));
}

std::int64_t FormDialogDataSource::numberOfSectionsInTableView(UITableView& tableView) {
    const FormRootElementPtr& root = formTable(tableView).root();
    return root ? std::int64_t(root->visibleNumberOfSections()) : 0;
}

std::int64_t FormDialogDataSource::numberOfRowsInSection(UITableView& tableView, std::int64_t section) {
    const FormRootElementPtr& root = formTable(tableView).root();
    if (!root || section < 0) return 0;
    const FormSectionPtr& shown = root->getVisibleSectionForIndex(std::size_t(section));
    return shown ? std::int64_t(shown->visibleNumberOfElements()) : 0;
}

UITableViewCellPtr FormDialogDataSource::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    FormDialogTableView& table = formTable(tableView);
    std::shared_ptr<FormElement> element = elementAt(table, indexPath);
    std::shared_ptr<FormDialogController> controller = table.controller();
    // The table is handed a blank cell, not nullptr, when the row has no element or the controller
    // is gone.
    if (!element || !controller) return std::make_shared<UITableViewCell>();
    UITableViewCellPtr cell = element->getCellForTableView(table, *controller);
    if (!cell) return std::make_shared<UITableViewCell>();
    // Set in both directions on every request, so a cell that had been disabled gets its touches
    // back when its element is enabled.
    cell->setUserInteractionEnabled(element->isEnabled());
    return cell;
}

std::optional<std::string> FormDialogDataSource::titleForHeaderInSection(UITableView& tableView, std::int64_t section) {
    std::shared_ptr<FormSection> shown = sectionAt(formTable(tableView), section);
    // An empty title is reported as no title at all.
    if (!shown || shown->title().empty()) return std::nullopt;
    return shown->title();
}

std::optional<std::string> FormDialogDataSource::titleForFooterInSection(UITableView& tableView, std::int64_t section) {
    std::shared_ptr<FormSection> shown = sectionAt(formTable(tableView), section);
    if (!shown || shown->footer().empty()) return std::nullopt;
    return shown->footer();
}

bool FormDialogDataSource::canMoveRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    // The cast of a null section is null too, so an index without a section answers false.
    return bool(std::dynamic_pointer_cast<FormSortingSection>(sectionAt(formTable(tableView), indexPath.section())));
}

bool FormDialogDataSource::canEditRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    std::shared_ptr<FormSection> section = sectionAt(formTable(tableView), indexPath.section());
    // A sorting section decides row by row, whatever the table's editing mode; rows elsewhere
    // follow that mode.
    if (auto sorting = std::dynamic_pointer_cast<FormSortingSection>(section))
        return sorting->canRemoveElementForRow(std::size_t(indexPath.row()));
    return tableView.isEditing();
}

void FormDialogDataSource::commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle,
                                              const NSIndexPath& indexPath) {
    auto sorting = std::dynamic_pointer_cast<FormSortingSection>(sectionAt(formTable(tableView), indexPath.section()));
    // The element goes first, so that numberOfRowsInSection already gives the smaller count, say 4
    // after 5, when the table deletes the row. A refused removal leaves both untouched.
    if (sorting && sorting->removeElementForRow(std::size_t(indexPath.row())))
        tableView.deleteRowsAtIndexPaths({indexPath}, UITableViewRowAnimation::Fade);
}

void FormDialogDataSource::moveRowAtIndexPath(UITableView& tableView, const NSIndexPath& sourceIndexPath,
                                              const NSIndexPath& destinationIndexPath) {
    // Rows and elements must stay in step: only a move within one section is carried out.
    if (sourceIndexPath.section() != destinationIndexPath.section()) return;
    // Only the element order changes here; the table is not asked to move or reload anything.
    auto sorting = std::dynamic_pointer_cast<FormSortingSection>(sectionAt(formTable(tableView), sourceIndexPath.section()));
    if (sorting) sorting->moveElementFromRow(std::size_t(sourceIndexPath.row()), std::size_t(destinationIndexPath.row()));
}
