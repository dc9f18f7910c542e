/*
 * Holds the number behind a numeric field and offers it by name; parsing and formatting are left
 * to the decimal cell. The cell reads the number and the fraction digits when it is prepared,
 * stores a new number after an edit, and fetchValueIntoObject copies the current one into the
 * record.
 */
#include "forms/FormDecimalElement.h"

#include "forms/FormDecimalTableViewCell.h"
#include "forms/FormDialogTableView.h"
#include "platform/foundation/KeyValueCoding.h"
#include "platform/ui/UITextField.h"

namespace {

constexpr std::int64_t kDecimalPad = std::int64_t(UIKeyboardType::DecimalPad);

}  // namespace

FormDecimalElement::FormDecimalElement() { setKeyboardType(kDecimalPad); }

FormDecimalElement::FormDecimalElement(Value number) : numberValue_(std::move(number)) { setKeyboardType(kDecimalPad); }

// The entry part gets an empty value, since the number is kept in numberValue_ and the cell makes
// the text from it.
FormDecimalElement::FormDecimalElement(std::string title, Value number)
    : FormEntryElement(std::move(title), Value()), numberValue_(std::move(number)) {
    setKeyboardType(kDecimalPad);
}

const PropertyTable& FormDecimalElement::classProperties() {
    using E = FormDecimalElement;
    // floatValue and numberValue read the same field but differ on writing nil: the first stores
    // 0.0, the second leaves the field empty.
    static const PropertyTable table =
        PropertyTable::declare<E>(FormEntryElement::classProperties())
            .property("numberValue", &E::numberValue, &E::setNumberValue)
            .property("floatValue", &E::numberValue, &E::setFloatValue)
            .property("fractionDigits", &E::fractionDigits, &E::setFractionDigits);
    return table;
}

UITableViewCellPtr FormDecimalElement::getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) {
    auto cell = std::dynamic_pointer_cast<FormDecimalTableViewCell>(tableView.dequeueReusableCellWithIdentifier("FormDecimalElement"));
    if (!cell) cell = std::make_shared<FormDecimalTableViewCell>();
    setController(controller.weakController());
    cell->prepareForElement(*this, dynamic_cast<FormDialogTableView*>(&tableView));
    cell->textField()->setUserInteractionEnabled(isEnabled());
    cell->imageView()->setImage(image());
    return cell;
}

void FormDecimalElement::fetchValueIntoObject(Value& data) {
    if (key().empty()) return;
    ::setValueForKey(data, key(), numberValue_);
}
