/*
 * Keeps one date and gives it out as seconds, as a countdown text and as a value under the
 * element's key. A change made in seconds goes through setDateValue, so there is one place where
 * the date is set. The mode, limits and minute interval are plain settings, reachable by name
 * through the property table. When the table view asks for a row, a date cell is reused or made
 * and then set up from the element.
 */
#include "forms/FormDateTimeInlineElement.h"

#include <cstdio>

#include "forms/FormDateEntryTableViewCell.h"
#include "forms/FormDialogTableView.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/KeyValueCoding.h"

FormDateTimeInlineElement::FormDateTimeInlineElement() : dateValue_(Clock::now()) { setKeepSelected(true); }

FormDateTimeInlineElement::FormDateTimeInlineElement(std::optional<std::string> title, Date date, std::int64_t mode)
    : FormEntryElement(title.value_or(std::string()), Value(Value(date).description())), dateValue_(date), mode_(mode) {}

std::shared_ptr<FormDateTimeInlineElement> FormDateTimeInlineElement::initWithKey(std::string key) {
    auto element = std::make_shared<FormDateTimeInlineElement>();
    element->setKey(std::move(key));
    return element;
}

const PropertyTable& FormDateTimeInlineElement::classProperties() {
    using E = FormDateTimeInlineElement;
    // Built once, on the first call, on top of the entry element's properties. textValue has no
    // setter because it is computed from the date and the clock.
    static const PropertyTable table =
        PropertyTable::declare<E>(FormEntryElement::classProperties())
            .property("dateValue", [](const E& e) { return e.dateValue(); }, [](E& e, Date date) { e.setDateValue(date); })
            .property("ticksValue", [](const E& e) { return e.ticksValue(); },
                      [](E& e, std::optional<double> ticks) { e.setTicksValue(ticks); })
            .property("textValue", [](const E& e) { return e.textValue(); }, nullptr)
            .property("mode", &E::mode, &E::setMode)
            .property("centerLabel", &E::centerLabel, &E::setCenterLabel)
            .property("minimumDate", &E::minimumDate, &E::setMinimumDate)
            .property("maximumDate", &E::maximumDate, &E::setMaximumDate)
            .property("minuteInterval", &E::minuteInterval, &E::setMinuteInterval);
    return table;
}

void FormDateTimeInlineElement::setTicksValue(std::optional<double> ticks) {
    // Goes through the virtual setter, so a subclass that overrides setDateValue sees this change
    // too.
    if (ticks) setDateValue(Date{*ticks});
}

NSDateFormatter FormDateTimeInlineElement::dateFormatterForMode(std::int64_t mode) {
    NSDateFormatter formatter;
    // The countdown mode 3 leaves here as well, with no styles set.
    if (mode < 0 || mode > 2) return formatter;
    using Style = NSDateFormatterStyle;
    formatter.setDateStyle(mode == 0 ? Style::NoStyle : Style::MediumStyle);
    formatter.setTimeStyle(mode == 1 ? Style::NoStyle : Style::ShortStyle);
    return formatter;
}

std::optional<std::string> FormDateTimeInlineElement::textValue() const {
    // Fractions of a second are cut off towards zero, and hours do not roll over into days: 90061
    // seconds ahead gives 25:01:01, and 65 seconds ago gives 00:-1:-5.
    const long seconds = long(dateValue().secondsSince1970 - Clock::now().secondsSince1970);
    char text[64];
    std::snprintf(text, sizeof text, "%02li:%02li:%02li", seconds / 3600, (seconds / 60) % 60, seconds % 60);
    return std::string(text);
}

UITableViewCellPtr FormDateTimeInlineElement::getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) {
    // The cast gives null both when there is no cell to reuse and when the reused one is of
    // another class; a new cell is made in either case.
    auto cell = std::dynamic_pointer_cast<FormDateEntryTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier("FormDateTimeInlineElement"));
    if (!cell) cell = std::make_shared<FormDateEntryTableViewCell>();
    setController(controller.weakController());
    cell->prepareForElement(*this, dynamic_cast<FormDialogTableView*>(&tableView));
    cell->setSelectionStyle(isEnabled() ? UITableViewCellSelectionStyle::Blue : UITableViewCellSelectionStyle::None);
    cell->textField()->setEnabled(isEnabled());
    cell->textField()->setUserInteractionEnabled(isEnabled());
    cell->imageView()->setImage(image());
    cell->setLabelingPolicy(labelingPolicy());
    return cell;
}

void FormDateTimeInlineElement::fetchValueIntoObject(Value& data) {
    // An element without a key takes no part in the record.
    if (key().empty()) return;
    ::setValueForKey(data, key(), Value(dateValue()));
}
