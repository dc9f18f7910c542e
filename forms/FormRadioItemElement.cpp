/*
 * Draws one row of a pick list and carries out the tap that chooses it. The row stores no chosen
 * flag: it compares its own index with the one its owner holds, so a redraw is right only once the
 * owner has been told. A tap moves the checkmark between the cells directly, then updates the
 * owner. After that the two kinds of owner differ: a radio element's list closes after a delay, an
 * inline section stays where it is.
 */
#include "forms/FormRadioItemElement.h"

#include "forms/FormRadioElement.h"
#include "forms/FormRadioSection.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/UITableView.h"

namespace {

constexpr double kCloseDelay = 0.3;

}  // namespace

FormRadioItemElement::FormRadioItemElement(std::size_t index, const std::shared_ptr<FormRadioElement>& radioElement)
    : radioElement_(radioElement), index_(index) {}

FormRadioItemElement::FormRadioItemElement(std::size_t index, std::shared_ptr<FormRadioSection> radioSection)
    : index_(index), radioSection_(std::move(radioSection)) {}

const PropertyTable& FormRadioItemElement::classProperties() {
    static const PropertyTable table = PropertyTable::declare<FormRadioItemElement>(FormLabelElement::classProperties());
    return table;
}

// Each constructor fills one of the two owners. When the radio element has gone, the result is -1,
// which equals no row's index, so no row shows a checkmark.
std::int64_t FormRadioItemElement::ownerSelected() const {
    if (auto radio = radioElement_.lock()) return radio->selected();
    if (radioSection_) return radioSection_->selected();
    return -1;
}

void FormRadioItemElement::showInCell(UITableViewCell& cell) {
    FormLabelElement::showInCell(cell);
    cell.setSelectionStyle(UITableViewCellSelectionStyle::Blue);
    // None is set explicitly, since a table view reuses cells and this one may still carry another
    // row's checkmark.
    cell.setAccessoryType(ownerSelected() == std::int64_t(index_) ? UITableViewCellAccessoryType::Checkmark
                                                                  : UITableViewCellAccessoryType::None);
    cell.textLabel()->setTextAlignment(NSTextAlignment::Left);
    if (FormAppearancePtr look = appearance())
        if (const auto& color = isEnabled() ? look->valueColorEnabled() : look->valueColorDisabled()) cell.textLabel()->setTextColor(*color);
}

void FormRadioItemElement::selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) {
    // Holds the row alive to the end of the method: setSelected runs the value handler, which may
    // rebuild the list that owns this row.
    auto keep = selfRoot();
    FormLabelElement::selected(controller, indexPath);
    UITableView* table = controller.formTableView();
    // Read before the owner is updated; afterwards it would equal index_ and the old row could not
    // be found. With 2 chosen and row 0 tapped, row 2's cell loses the mark and row 0's gains it.
    const std::int64_t before = ownerSelected();
    if (before != std::int64_t(index_) && table) {
        FormSectionPtr section = parentSection();
        if (section && before >= 0)
            if (const FormElementPtr& old = section->getVisibleElementForIndex(std::size_t(before)))
                if (UITableViewCellPtr cell = old->getIndexPath() ? table->cellForRowAtIndexPath(*old->getIndexPath()) : nullptr) {
                    cell->setAccessoryType(UITableViewCellAccessoryType::None);
                    cell->setNeedsDisplay();
                }
        if (UITableViewCellPtr cell = table->cellForRowAtIndexPath(indexPath)) cell->setAccessoryType(UITableViewCellAccessoryType::Checkmark);
    }
    if (auto radio = radioElement_.lock()) {
        radio->setSelected(std::int64_t(index_));
        radio->fieldDidEndEditing();
        // Further taps are blocked while the close is pending, so a second one can't change the
        // choice or schedule another pop.
        if (table) table->setUserInteractionEnabled(false);
        // The list may be closed another way meanwhile: nothing happens to a gone controller.
        FormDialogControllerWeak list = controller.weakController();
        DispatchQueue::main()->after(kCloseDelay, [list] {
            if (auto form = list.lock()) form->popToPreviousRootElement();
        });
        return;
    }
    if (radioSection_) {
        if (table) table->deselectRowAtIndexPath(indexPath, true);
        // Stored before the handler runs, so that a handler reading the section sees the new
        // choice.
        radioSection_->setSelected(std::int64_t(index_));
        if (radioSection_->onSelected()) radioSection_->onSelected()();
    }
}
