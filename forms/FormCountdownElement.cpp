/*
 * Turns a stored number of seconds into a date relative to the present, so two reads at different
 * moments give different dates.
 */
#include "forms/FormCountdownElement.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/ui/UITableViewCell.h"

const PropertyTable& FormCountdownElement::classProperties() {
    static const PropertyTable table = PropertyTable::declare<FormCountdownElement>(FormDateTimeInlineElement::classProperties());
    return table;
}

Date FormCountdownElement::dateValue() const { return Date{Clock::now().secondsSince1970 + ticksValue_.value_or(0)}; }

void FormCountdownElement::setDateValue(Date) { logLine("Don't set the date on the FormCountdownElement"); }

UITableViewCellPtr FormCountdownElement::getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) {
    // Set before the base builds the cell, because the cell tests for mode 3 to show and edit
    // seconds instead of a date.
    setMode(3);
    return FormDateTimeInlineElement::getCellForTableView(tableView, controller);
}
