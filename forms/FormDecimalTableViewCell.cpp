#include "forms/FormDecimalTableViewCell.h"

#include <cmath>

FormDecimalTableViewCell::FormDecimalTableViewCell() : FormEntryTableViewCell("FormDecimalElement") {
    createSubviews();
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    formatter_.setNumberStyle(NSNumberFormatterStyle::DecimalStyle);
}

void FormDecimalTableViewCell::createSubviews() {
    auto field = std::make_shared<FormTextField>();
    field->setContentVerticalAlignment(UIControlContentVerticalAlignment::Center);
    field->setBorderStyle(UITextBorderStyle::None);
    field->setKeyboardType(UIKeyboardType::DecimalPad);
    field->setClearButtonMode(UITextFieldViewMode::WhileEditing);
    field->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setTextField(std::move(field));
    setNeedsLayout();
}

void FormDecimalTableViewCell::connectField() {
    if (fieldConnected_) return;
    fieldConnected_ = true;
    auto self = std::static_pointer_cast<FormDecimalTableViewCell>(shared_from_this());
    textField()->setDelegate(std::static_pointer_cast<UITextFieldDelegate>(self));
}

std::shared_ptr<FormDecimalElement> FormDecimalTableViewCell::decimalElement() const {
    return std::dynamic_pointer_cast<FormDecimalElement>(entryElement());
}

void FormDecimalTableViewCell::prepareForElement(FormEntryElement& element, FormDialogTableView* tableView) {
    FormEntryTableViewCell::prepareForElement(element, tableView);
    setEntryElement(std::static_pointer_cast<FormEntryElement>(element.shared_from_this()));
    updateTextFieldFromElement();
}

void FormDecimalTableViewCell::updateTextFieldFromElement() {
    auto element = decimalElement();
    if (!element) return;
    const int digits = int(element->fractionDigits());
    formatter_.setMinimumFractionDigits(digits);
    formatter_.setMaximumFractionDigits(digits);
    const Value& number = element->numberValue();
    textField()->setText(number.isNil() || number.isNull() ? std::string() : formatter_.stringFromNumber(number));
}

void FormDecimalTableViewCell::updateElementFromTextField(const std::string& text) {
    auto element = decimalElement();
    if (!element) return;
    std::string built;
    for (char c : text) {
        if (c >= '0' && c <= '9') built += c;
        else if (c == '-') built.insert(built.begin(), '-');
    }
    const int digits = int(element->fractionDigits());
    formatter_.setMinimumFractionDigits(digits);
    formatter_.setMaximumFractionDigits(digits);
    std::optional<Value> parsed = formatter_.numberFromString(built);
    const float whole = parsed ? float(parsed->doubleValue()) : 0.0f;
    const float number = float(double(whole) / std::pow(10.0, double(digits)));
    element->setNumberValue(Value(double(number)));
}

bool FormDecimalTableViewCell::shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) {
    auto element = decimalElement();
    if (!element) return false;
    auto keep = shared_from_this();
    if (auto delegate = element->delegate().lock())
        if (delegate->FormEntryShouldChangeCharactersInRange(range.location, range.length, replacement, *element, *this) == false)
            return false;
    const std::string& current = field.text();
    const ByteRange bytes = byteRangeForUTF16Range(current, range);
    std::string proposed = current;
    proposed.replace(bytes.offset, bytes.length, replacement);
    updateElementFromTextField(proposed);
    updateTextFieldFromElement();
    element->handleEditingChanged(*this);
    return false;
}

bool FormDecimalTableViewCell::textFieldShouldClear(UITextField&) {
    auto element = decimalElement();
    if (!element) return true;
    auto keep = shared_from_this();
    element->setNumberValue(Value());
    element->handleEditingChanged(*this);
    return true;
}
