/*
 * Turns the form table's callbacks into calls on the form's elements, sections and look. Each
 * callback that needs a row or section finds it through the data source's lookups, using the index
 * path or section number the table hands over, then passes the question on. Taps go to the element
 * together with the controller, while heights, views and cell styling come from the section or
 * from the root's look. A failed lookup is not an error: the answer is then an empty optional, a
 * null view, a neutral style or no action.
 */
#include "forms/FormDialogTableDelegate.h"

#include "forms/FormDialogController.h"
#include "forms/FormDialogDataSource.h"
#include "forms/FormDialogTableView.h"
#include "forms/FormSection.h"
#include "forms/FormSortingSection.h"

namespace {

// The look's answer; its automatic dimension (or any negative height) leaves the table's own.
std::optional<double> sectionHeight(double height) {
    if (height < 0) return std::nullopt;
    // Zero is a real answer and is passed on: 0 gives a height of 0, 28 gives 28, while -1 gives
    // no answer.
    return height;
}

// Null when the table has no root yet or the root has no look, so callers check the result before
// using it.
FormAppearancePtr tableAppearance(FormDialogTableView& table) {
    return table.root() ? table.root()->appearance() : nullptr;
}

}  // namespace

void FormDialogTableDelegate::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    // The cast behind formTable is unchecked, so these callbacks may only be installed on a table
    // that really is a FormDialogTableView.
    FormDialogTableView& table = formTable(tableView);
    std::shared_ptr<FormElement> element = FormDialogDataSource::elementAt(table, indexPath);
    std::shared_ptr<FormDialogController> controller = table.controller();
    // Both are held by shared pointers here, so the element and the controller outlive the call
    // even if the action replaces the form's rows. The table refers to its controller weakly,
    // hence the null check.
    if (element && controller) element->selected(*controller, indexPath);
}

void FormDialogTableDelegate::accessoryButtonTappedForRowWithIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    FormDialogTableView& table = formTable(tableView);
    std::shared_ptr<FormElement> element = FormDialogDataSource::elementAt(table, indexPath);
    std::shared_ptr<FormDialogController> controller = table.controller();
    // Goes to selectedAccessory rather than selected, so a tap on the accessory runs neither
    // onSelected nor controllerAction in the base element.
    if (element && controller) element->selectedAccessory(*controller, indexPath);
}

std::optional<double> FormDialogTableDelegate::heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    std::shared_ptr<FormElement> element = FormDialogDataSource::elementAt(formTable(tableView), indexPath);
    if (!element) return std::nullopt;
    // The element kind decides. The base answers its own height when that is above zero, else 44:
    // a height of 60 gives 60, a height of 0 or -5 gives 44.
    return element->getRowHeightForTableView(&tableView);
}

std::optional<double> FormDialogTableDelegate::heightForHeaderInSection(UITableView& tableView, std::int64_t section) {
    FormDialogTableView& table = formTable(tableView);
    std::shared_ptr<FormSection> shown = FormDialogDataSource::sectionAt(table, section);
    FormAppearancePtr look = tableAppearance(table);
    // The look is asked about a given section, so both must exist; otherwise the height is left to
    // the table.
    if (!shown || !look) return std::nullopt;
    return sectionHeight(look->heightForHeaderInSection(*shown, tableView, section));
}

std::optional<double> FormDialogTableDelegate::heightForFooterInSection(UITableView& tableView, std::int64_t section) {
    FormDialogTableView& table = formTable(tableView);
    std::shared_ptr<FormSection> shown = FormDialogDataSource::sectionAt(table, section);
    FormAppearancePtr look = tableAppearance(table);
    if (!shown || !look) return std::nullopt;
    return sectionHeight(look->heightForFooterInSection(*shown, tableView, section));
}

UIViewPtr FormDialogTableDelegate::viewForHeaderInSection(UITableView& tableView, std::int64_t section) {
    FormDialogTableView& table = formTable(tableView);
    std::shared_ptr<FormSection> shown = FormDialogDataSource::sectionAt(table, section);
    if (!shown) return nullptr;
    // A view set on the section itself wins, and the look is asked to build one only when there is
    // none. The look is therefore not needed for a section that brings its own header.
    if (shown->headerView()) return shown->headerView();
    FormAppearancePtr look = tableAppearance(table);
    return look ? look->buildHeaderForSection(*shown, tableView, section) : nullptr;
}

UIViewPtr FormDialogTableDelegate::viewForFooterInSection(UITableView& tableView, std::int64_t section) {
    FormDialogTableView& table = formTable(tableView);
    std::shared_ptr<FormSection> shown = FormDialogDataSource::sectionAt(table, section);
    if (!shown) return nullptr;
    // Same precedence as for headers: the section's own footer view first, then one built by the
    // look, then null.
    if (shown->footerView()) return shown->footerView();
    FormAppearancePtr look = tableAppearance(table);
    return look ? look->buildFooterForSection(*shown, tableView, section) : nullptr;
}

void FormDialogTableDelegate::willDisplayCell(UITableView& tableView, UITableViewCell& cell, const NSIndexPath& indexPath) {
    FormDialogTableView& table = formTable(tableView);
    std::shared_ptr<FormElement> element = FormDialogDataSource::elementAt(table, indexPath);
    FormAppearancePtr look = tableAppearance(table);
    // The look gets the last word on the cell before it is shown, after the element has filled it.
    if (element && look) look->cellWillAppearForElement(cell, *element, indexPath);
}

UITableViewCellEditingStyle FormDialogTableDelegate::editingStyleForRowAtIndexPath(UITableView& tableView,
                                                                                  const NSIndexPath& indexPath) {
    // Only the section is consulted, so its rows all get the same answer; a section number with no
    // section behind it gives None.
    std::shared_ptr<FormSection> section = FormDialogDataSource::sectionAt(formTable(tableView), indexPath.section());
    return section && section->canDeleteRows() ? UITableViewCellEditingStyle::Delete : UITableViewCellEditingStyle::None;
}

NSIndexPath FormDialogTableDelegate::targetIndexPathForMoveFromRowAtIndexPath(UITableView& tableView,
                                                                              const NSIndexPath& sourceIndexPath,
                                                                              const NSIndexPath& proposedDestinationIndexPath) {
    // Only the source section's elements move, so a row may not cross into another section,
    // sorting or not: rows and elements would disagree.
    if (proposedDestinationIndexPath.section() != sourceIndexPath.section()) return sourceIndexPath;
    auto section = FormDialogDataSource::sectionAt(formTable(tableView), proposedDestinationIndexPath.section());
    // The cast also accepts classes derived from FormSortingSection and yields null for a missing
    // section. Returning the source path sends the dragged row back: in a sorting section a move
    // from row 0 to row 3 is accepted, in another kind the row returns to 0.
    return std::dynamic_pointer_cast<FormSortingSection>(section) ? proposedDestinationIndexPath : sourceIndexPath;
}
