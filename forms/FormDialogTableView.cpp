/*
 * Builds the form's table, ties it to its controller, data source and delegate, and keeps its
 * look, selection and insets in step with the form. A new root passes through setRoot, which may
 * switch on editing and ends in reloadData, where the look is applied before the rows are asked
 * for again. Cell lookups and row reloads rely on the element's visible index path, since that is
 * how the table counts its rows.
 */
#include "forms/FormDialogTableView.h"

#include <algorithm>

#include "forms/FormDialogController.h"
#include "forms/FormDialogDataSource.h"
#include "forms/FormDialogTableDelegate.h"
#include "forms/FormSection.h"

FormDialogTableViewPtr FormDialogTableView::initWithController(const std::shared_ptr<FormDialogController>& controller) {
    const FormRootElementPtr& root = controller->root();
    // The style is chosen here, once: setRoot does not revisit it, so a later root with another
    // grouping keeps this table's style. No root means a plain table.
    auto table = std::make_shared<FormDialogTableView>(CGRectZero, root && root->grouped() ? UITableViewStyle::Grouped
                                                                                         : UITableViewStyle::Plain);
    table->controller_ = controller;
    // The companions take a shared pointer to the table, which a constructor could not supply, so
    // they are made here. They must be installed before setRoot, whose reload already puts
    // questions to them.
    table->dataSource_ = std::make_shared<FormDialogDataSource>(table);
    table->delegate_ = std::make_shared<FormDialogTableDelegate>(table);
    table->setDataSource(table->dataSource_);
    table->setDelegate(table->delegate_);
    table->setRoot(root);
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    return table;
}

void FormDialogTableView::setRoot(FormRootElementPtr root) {
    root_ = std::move(root);
    if (root_) {
        for (const FormSectionPtr& section : root_->sections()) {
            if (!section->needsEditing()) continue;
            setEditing(true, true);
            setAllowsSelectionDuringEditing(true);
        }
    }
    reloadData();
}

void FormDialogTableView::reloadData() {
    applyAppearanceForRoot(root_.get());
    UITableView::reloadData();
}

void FormDialogTableView::applyAppearanceForRoot(FormRootElement* root) {
    // Without a root or a look the table keeps the colours and views it has.
    if (!root) return;
    FormAppearancePtr look = root->appearance();
    if (!look) return;
    const bool grouped = root->grouped();
    if (look->tableGroupedBackgroundColor()) {
        setBackgroundColor(grouped ? look->tableGroupedBackgroundColor() : look->tableBackgroundColor());
        setBackgroundView(look->tableBackgroundView());
    }
    if (look->tableBackgroundView() && !grouped) setBackgroundView(look->tableBackgroundView());
    if (look->tableGroupedBackgroundView() && grouped) setBackgroundView(look->tableGroupedBackgroundView());
    if (look->tableSeparatorColor()) setSeparatorColor(*look->tableSeparatorColor());
}

UITableViewCellPtr FormDialogTableView::cellForElement(const FormElement& element) const {
    if (element.isHidden()) return nullptr;
    std::optional<NSIndexPath> indexPath = element.getIndexPath();
    // Null too for an element in no section, which has no index path.
    return indexPath ? cellForRowAtIndexPath(*indexPath) : nullptr;
}

// Compares by identity, not by key. Hidden rows count, unlike in getIndexPath: with row 0 hidden,
// the element after it is row 1 here but row 0 for the table, so this result must not be used to
// address cells.
std::optional<NSIndexPath> FormDialogTableView::indexForElement(const FormElement& element) const {
    if (!root_) return std::nullopt;
    const auto& sections = root_->sections();
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const auto& elements = sections[s]->elements();
        for (std::size_t r = 0; r < elements.size(); ++r)
            if (elements[r].get() == &element) return NSIndexPath::indexPathForRow(std::int64_t(r), std::int64_t(s));
    }
    return std::nullopt;
}

void FormDialogTableView::reloadCellForElements(const std::vector<FormElementPtr>& elements) {
    std::vector<NSIndexPath> rows;
    for (const FormElementPtr& element : elements)
        if (element && !element->isHidden())
            if (std::optional<NSIndexPath> indexPath = element->getIndexPath()) rows.push_back(*indexPath);
    // With nothing visible to reload, the table is left alone.
    if (!rows.empty()) reloadRowsAtIndexPaths(rows, UITableViewRowAnimation::None);
}

void FormDialogTableView::deselectRows() {
    std::optional<NSIndexPath> selected = indexPathForSelectedRow();
    if (!selected || !deselectRowWhenViewAppears_) return;
    reloadRowsAtIndexPaths({*selected}, UITableViewRowAnimation::None);
    // Reloading a row can drop its selection, so it is selected again without animation; the
    // animated deselection then has something to fade.
    selectRowAtIndexPath(*selected, false, UITableViewScrollPosition::None);
    deselectRowAtIndexPath(*selected, true);
}

void FormDialogTableView::setContentInset(UIEdgeInsets insets) {
    askedInsets_ = insets;
    applyInsets();
}

void FormDialogTableView::layoutSubviews() {
    // A turn, or a new place on the screen, moves the strip over the table or off it.
    applyInsets();
    UITableView::layoutSubviews();
}

void FormDialogTableView::applyInsets() {
    UIEdgeInsets insets = askedInsets_;
    // The larger of the two, not their sum: asked 0 with a strip of 34 gives 34, asked 300 gives
    // 300. Starting from askedInsets_ each time lets the bottom shrink again when the strip goes
    // away.
    insets.bottom = std::max(insets.bottom, safeAreaInsets().bottom);
    // The base setter is named explicitly, because this class's own setContentInset calls
    // applyInsets and would recurse without end.
    UITableView::setContentInset(insets);
    setScrollIndicatorInsets(insets);
}
