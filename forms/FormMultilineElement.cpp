/*
 * Shows long text in a locked entry row and edits it in a separate text view controller. A tap
 * builds the editor, hands it this element and the row's cell, copies the text in and presents it.
 * While it is open the editor writes each change back through setTextValue, and the disappear
 * callback does a last write and refreshes the table.
 */
#include "forms/FormMultilineElement.h"

#include "forms/FormDialogTableView.h"
#include "forms/FormMultilineTextViewController.h"
#include "forms/FormTableViewCell.h"

FormMultilineElement::FormMultilineElement() { setPresentationMode(FormPresentationModePopover); }

FormMultilineElement::FormMultilineElement(std::string title, std::optional<std::string> text)
    : FormEntryElement(std::move(title), Value()) {
    setTextValue(std::move(text));
    setPresentationMode(FormPresentationModePopover);
}

const PropertyTable& FormMultilineElement::classProperties() {
    static const PropertyTable table = PropertyTable::declare<FormMultilineElement>(FormEntryElement::classProperties());
    return table;
}

UITableViewCellPtr FormMultilineElement::getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) {
    UITableViewCellPtr cell = FormEntryElement::getCellForTableView(tableView, controller);
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(isEnabled() ? UITableViewCellSelectionStyle::Blue : UITableViewCellSelectionStyle::None);
    if (auto entry = std::dynamic_pointer_cast<FormEntryTableViewCell>(cell)) {
        // The base cell's field is switched off so that a touch goes to the row, whose selection
        // opens the editor.
        entry->textField()->setEnabled(false);
        entry->textField()->setUserInteractionEnabled(false);
        if (FormAppearancePtr look = appearance()) entry->textField()->setTextAlignment(formTextAlignment(look->labelAlignment()));
    }
    return cell;
}

void FormMultilineElement::selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) {
    auto self = std::static_pointer_cast<FormMultilineElement>(shared_from_this());
    auto editor = FormMultilineTextViewController::initWithTitle(title().empty() ? std::nullopt : std::optional(title()));
    editor->setEntryElement(self);
    // Only a FormDialogTableView can look up the row's cell. With another table, or none, the
    // editor gets no cell and skips the delegate calls that need one.
    auto table = std::dynamic_pointer_cast<FormDialogTableView>(controller.formTableView() ? controller.formTableView()->self() : nullptr);
    if (table) editor->setEntryCell(table->cellForElement(*this));
    editor->setResizeWhenKeyboardPresented(true);

    UITextView& text = *editor->textView();
    text.setText(textValue().value_or(std::string()));
    text.setKeyboardType(UIKeyboardType(keyboardType()));
    text.setReturnKeyType(UIReturnKeyType(returnKeyType()));
    text.setEditable(isEnabled());

    // The editor stores the callback below, so a strong reference to it there would be a cycle
    // that keeps it alive for good.
    std::weak_ptr<FormMultilineElement> weakElement = self;
    std::weak_ptr<FormMultilineTextViewController> weakEditor = editor;
    editor->setWillDisappearCallback([weakElement, weakEditor, table, indexPath] {
        auto element = weakElement.lock();
        auto shown = weakEditor.lock();
        // A read-only editor writes nothing back; otherwise a disabled row with no text would be
        // given the empty string put in the view above.
        if (element && shown && shown->textView()->isEditable()) element->setTextValue(shown->textView()->text());
        if (!table) return;
        if (element) table->reloadCellForElements({element});
        table->reloadData();
        table->deselectRowAtIndexPath(indexPath, true);
    });
    controller.displayViewController(editor, presentationMode());
}
