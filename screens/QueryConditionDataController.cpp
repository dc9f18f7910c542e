/*
 * Keeps a list of query conditions in step with the list of the data controller underneath, found
 * through the host's parent node. Loading copies that list into the rows; adding, deleting, saving
 * and reordering change the rows or a condition and then hand the whole list back, marking the
 * query changed. A form works on an object remembered in a field, and saveRow tells a new
 * condition from an edited one by which remembered object comes back. Nothing is requested until
 * searchTouched asks the grid underneath for its first page.
 */
#include "screens/QueryConditionDataController.h"

#include "foundation/DeviceHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/Util.h"
#include "platform/store/StringSearch.h"
#include "platform/ui/UINavigationController.h"
#include "screens/DataControllerHost.h"
#include "screens/GridViewControllerProtocol.h"
#include "screens/PagingProtocol.h"
#include "screens/ScreenConstants.h"

namespace {

// Compares identity, not content: two conditions with the same texts are still two rows, and only
// the chosen one may be removed or written to.
bool sameObject(const Value& a, const Value& b) { return a.isObject() && b.isObject() && a.asObject() == b.asObject(); }

// Removes the object from the list; false when it is not there.
bool removeObject(Array& list, const Value& row) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const Value& item) { return sameObject(item, row); });
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

}  // namespace

// Built once, on the first call, on top of the base class's actions.
const ActionTable& QueryConditionDataController::classActions() {
    static const ActionTable table = ActionTable::declare<QueryConditionDataController>(TableDataController::classActions())
                                         .action("searchTouched:", &QueryConditionDataController::searchTouched)
                                         .action("itemsReorderd", &QueryConditionDataController::itemsReorderd);
    return table;
}

// Looked up anew on each call, because the chain's links do not own and the screen underneath may
// be gone; a missing link anywhere gives nullptr.
BaseDataControllerPtr QueryConditionDataController::opener() const {
    auto screen = host();
    ParentPtr node = screen ? screen->parent() : nullptr;
    return node ? node->dataController() : nullptr;
}

void QueryConditionDataController::loadData(const ParentPtr& parent) {
    BaseDataControllerPtr under = parent ? parent->dataController() : nullptr;
    // Without a controller underneath the list is emptied, so no rows of an earlier load stay.
    replaceRows(under ? conditionsOf(*under) : Array());
}

void QueryConditionDataController::giveOpenerRows() {
    BaseDataControllerPtr under = opener();
    if (!under) return;
    setConditions(*under, rows());
    under->setQueryChanged(true);
}

// Starts from newCondition so that the copy is of the screen's own kind, then carries over each
// property that can be both read and written.
std::shared_ptr<Object> QueryConditionDataController::copyOf(const Object& condition) const {
    std::shared_ptr<Object> copy = newCondition();
    for (const Property& property : condition.properties().ownProperties())
        if (property.read && !property.isReadOnly()) copy->setValueForKey(property.name, condition.valueForKey(property.name));
    return copy;
}

// ----- Editing -----

void QueryConditionDataController::addRow() {
    std::shared_ptr<Object> condition = newCondition();
    Util::initObjectWithEmptyString(*condition);
    // Remembered so that saveRow can recognise this object; it joins the rows only when a save
    // succeeds.
    adding_ = Value(condition);
    if (auto grid = mainGridViewController()) grid->ShowDetail(adding_);
}

void QueryConditionDataController::editRow() {
    auto grid = mainGridViewController();
    if (!grid || grid->selectedRow() < 0) return;
    const Value original = getRowData(std::uint64_t(grid->selectedRow()));
    if (!original.isObject()) return;
    // Both objects are kept: the copy to recognise the save by, the original to receive the
    // values.
    editedOriginal_ = original;
    editedCopy_ = Value(copyOf(*original.asObject()));
    grid->ShowDetail(editedCopy_);
}

bool QueryConditionDataController::deleteRow() {
    auto grid = mainGridViewController();
    if (!grid || grid->selectedRow() < 0) return false;
    const Value row = getRowData(std::uint64_t(grid->selectedRow()));
    // The full list and the list a search shows are separate, so the row is taken out of both. Its
    // absence from the full list ends the deletion; its absence from the search list does not
    // matter.
    Array kept = rows();
    if (!removeObject(kept, row)) return false;
    setRows(std::move(kept));
    Array shown = searchRows();
    if (removeObject(shown, row)) setSearchRows(std::move(shown));
    giveOpenerRows();
    return true;
}

bool QueryConditionDataController::saveRow(const Value& row) {
    std::shared_ptr<Object> condition = row.asObject() ? row.asObject() : nullptr;
    if (!condition) return false;
    BaseDataControllerPtr under = opener();
    const ResponseTablePtr table = under ? under->table() : nullptr;
    const Value header = condition->valueForKey("Header");
    std::optional<std::string> column;
    if (table && header.isString()) column = table->columnForHeader(header.asString());
    // An unknown header, or no table underneath, clears Column, so a value from an earlier choice
    // cannot remain.
    condition->setValueForKey("Column", column ? Value(*column) : Value());
    // Runs once Column is set, so that it can build on it, and before the checks, so that they see
    // what it filled in.
    describe(*condition);

    bool valid = MessageHelper::ValidateTextStringInObject(*condition, condition->properties());
    for (const std::optional<std::string>& chosen : choices(*condition))
        if (!chosen) valid = false;
    if (!valid) {
        MessageHelper::ShowMessage(LocalizedStrings::InvalidData(), false);
        return false;
    }
    // An edit writes into the original object, so the list keeps its length and order; a new
    // condition goes to the end, making three rows four.
    if (sameObject(row, editedCopy_)) {
        // The condition in the opener's list takes the checked values.
        if (auto original = editedOriginal_.asObject())
            for (const Property& property : condition->properties().ownProperties())
                if (property.read && !property.isReadOnly()) original->setValueForKey(property.name, condition->valueForKey(property.name));
        editedCopy_ = editedOriginal_ = Value();
    } else if (sameObject(row, adding_) || (adding_.isNil() && lastClickedButton() == 1)) {
        Array grown = rows();
        grown.push_back(row);
        replaceRows(std::move(grown));
        adding_ = Value();
    }
    giveOpenerRows();
    return true;
}

// ----- Search, apply, reorder -----

void QueryConditionDataController::searchData(const std::string& text) {
    if (text.empty()) {
        TableDataController::searchData(text);
        return;
    }
    // The search text is folded once here and captured, not folded again for each row.
    filterRows([needle = foldForComparison(text, caseAndDiacriticInsensitive)](const Value& row) {
        const Value header = row.isObject() ? row.asObject()->valueForKey("Header") : Value();
        return header.isString() && containsFolded(header.asString(), needle, caseAndDiacriticInsensitive);
    });
}

void QueryConditionDataController::searchTouched(const Value&) {
    auto source = viewController();
    // The grid whose query this list edits, which opened it.
    BaseDataControllerPtr edited = opener();
    auto openerGrid = edited ? std::dynamic_pointer_cast<PagingProtocol>(edited->viewController()) : nullptr;
    auto openerScreen = edited ? edited->host() : nullptr;
    if (!openerGrid || !openerScreen || !source) return;
    // Marked before the page is asked for, since navigatePage may skip reloading a one-page table
    // whose query is unchanged.
    edited->setQueryChanged(true);
    openerGrid->navigatePage(PAGE_FIRST);
    if (DeviceHelper::isIPAD()) {
        openerScreen->dismissPopup();
    } else if (UINavigationController* navigation = source->navigationController()) {
        // Pops only while this screen is on top; otherwise the pop would remove some other screen.
        if (navigation->topViewController() == source) navigation->popViewControllerAnimated(true);
    }
}

void QueryConditionDataController::itemsReorderd() { giveOpenerRows(); }
