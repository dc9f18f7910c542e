#pragma once

// A field for long text: the row shows the text on one line, and a tap opens a full text view
// to edit it (a 320 x 360 popover on a pad, pushed elsewhere); the element takes the text back
// when the editor goes away.

#include "forms/FormEntryElement.h"

class FormMultilineElement : public FormEntryElement {
public:
    // The entry defaults, shown in a popover.
    FormMultilineElement();
    // initWithTitle:value:
    FormMultilineElement(std::string title, std::optional<std::string> text);

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    CGSize popupSize() const { return popupSize_; }
    void setPopupSize(CGSize size) { popupSize_ = size; }

    // The entry cell, showing the text only (it opens the editor instead of taking focus).
    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;
    // Opens the editor; a disabled row opens it read-only.
    void selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) override;
    bool canTakeFocus() const override { return false; }

private:
    CGSize popupSize_{320, 360};
};
