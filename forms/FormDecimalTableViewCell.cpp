/*
 * Turns edits of a numeric text field into numbers and the numbers back into text. An edit is
 * applied to a copy of the text, reduced to digits and minus signs, stored in the element as a
 * number, and then the field is written again from the element. The element is thus the one source
 * of what is shown, and the field's own editing is refused. Digits too many for a 64-bit integer
 * travel beside the number as a string, so they can still be shown exactly.
 */
#include "forms/FormDecimalTableViewCell.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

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
    // Connects once, however often the cell is reused.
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
    // Must come before the update below, which finds the element through decimalElement().
    setEntryElement(std::static_pointer_cast<FormEntryElement>(element.shared_from_this()));
    updateTextFieldFromElement();
}

void FormDecimalTableViewCell::updateTextFieldFromElement() {
    auto element = decimalElement();
    if (!element) return;
    const int digits = int(element->fractionDigits());
    formatter_.setMinimumFractionDigits(digits);
    formatter_.setMaximumFractionDigits(digits);
    // The typed digits win over the number here, because the number is then just a rounded double
    // and would print other digits.
    if (!element->overflowDigits().empty()) {
        textField()->setText(groupedDigits(element->overflowDigits(), digits));
        return;
    }
    const Value& number = element->numberValue();
    textField()->setText(number.isNil() || number.isNull() ? std::string() : formatter_.stringFromNumber(number));
}

std::string FormDecimalTableViewCell::groupedDigits(const std::string& digits, int fractionDigits) const {
    const bool negative = digits.starts_with('-');
    std::string magnitude = digits.substr(negative ? 1 : 0);
    const std::size_t fraction = std::size_t(std::max(fractionDigits, 0));
    // Pads with zeros until one whole digit stands before the fraction: "5" with two fraction
    // digits becomes "005", shown as 0.05 with a point as separator.
    if (magnitude.size() <= fraction) magnitude.insert(0, fraction + 1 - magnitude.size(), '0');
    // As the formatter shows a number: one whole digit at least, no leading zeros before it.
    std::size_t whole = magnitude.size() - fraction;
    // Stops at whole - 1 so that one whole digit stays even when there are just zeros, where the
    // search finds nothing. "0123" with two fraction digits loses one zero and becomes 1.23.
    const std::size_t zeros = std::min(magnitude.find_first_not_of('0'), whole - 1);
    magnitude.erase(0, zeros);
    whole -= zeros;
    const int size = formatter_.groupingSize();
    const bool grouping = formatter_.usesGroupingSeparator() && size > 0;
    std::string text = negative ? "-" : "";
    for (std::size_t i = 0; i < whole; ++i) {
        // Counts from the right end of the whole part: with 7 digits in groups of 3, separators go
        // before the digits at 1 and 4, as in 1,234,567.
        if (grouping && i > 0 && (whole - i) % std::size_t(size) == 0) text += formatter_.groupingSeparator();
        text += magnitude[i];
    }
    if (fraction > 0) text += formatter_.decimalSeparator() + magnitude.substr(whole);
    return text;
}

void FormDecimalTableViewCell::updateElementFromTextField(const std::string& text) {
    auto element = decimalElement();
    if (!element) return;
    std::string built;
    for (char c : text) {
        // A minus typed anywhere moves to the front, so "12-" becomes "-12". A second one gives
        // "--12", which numberFromDigits turns into 0.
        if (c >= '0' && c <= '9') built += c;
        else if (c == '-') built.insert(built.begin(), '-');
    }
    // The number goes first, because setting it clears the overflow digits that the next line may
    // store.
    element->setNumberValue(numberFromDigits(built, int(element->fractionDigits())));
    if (digitsOverflow(built)) element->setOverflowDigits(built);
}

bool FormDecimalTableViewCell::digitsOverflow(const std::string& digits) {
    const std::string_view magnitude = std::string_view(digits).substr(digits.starts_with('-') ? 1 : 0);
    if (magnitude.empty() || magnitude.find('-') != std::string_view::npos) return false;
    std::int64_t whole = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
    // Tells too large from malformed: 9223372036854775808 is out of range, while the same digits
    // with a minus still fit.
    return error == std::errc::result_out_of_range;
}

Value FormDecimalTableViewCell::numberFromDigits(const std::string& digits, int fractionDigits) {
    // One leading minus and at least one digit, else nothing that parses: 0.
    const bool negative = digits.starts_with('-');
    const std::string_view magnitude = std::string_view(digits).substr(negative ? 1 : 0);
    // The zero keeps the kind of number the field produces: a double with fraction digits, an
    // integer without.
    if (magnitude.empty() || magnitude.find('-') != std::string_view::npos) return fractionDigits > 0 ? Value(0.0) : Value(std::int64_t(0));
    std::int64_t whole = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        // More digits than a 64-bit integer holds: the nearest double.
        const double wide = std::strtod(digits.c_str(), nullptr);
        return Value(fractionDigits > 0 ? wide / std::pow(10.0, fractionDigits) : wide);
    }
    if (fractionDigits == 0) return Value(whole);
    // The division of an exact integer gives the double nearest the typed decimal (exact
    // below 2^53), which prints back as the digits typed.
    return Value(double(whole) / std::pow(10.0, fractionDigits));
}

// Typing 5 after "12.34" proposes "12.345", whose digits 12345 with two fraction digits make
// 123.45. The result is written to the field here, so the answer is false to keep the same
// keystroke from being applied twice.
bool FormDecimalTableViewCell::shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) {
    auto element = decimalElement();
    if (!element) return false;
    // Keeps the cell alive through the delegate and editing callbacks, which may drop the row.
    auto keep = shared_from_this();
    // The delegate is asked before anything is stored, so its refusal leaves number and text as
    // they were.
    if (auto delegate = element->delegate().lock())
        if (delegate->FormEntryShouldChangeCharactersInRange(range.location, range.length, replacement, *element, *this) == false)
            return false;
    const std::string& current = field.text();
    // The range counts UTF-16 units while the string is held in bytes; the two differ as soon as a
    // separator is not plain ASCII.
    const ByteRange bytes = byteRangeForUTF16Range(current, range);
    std::string proposed = current;
    proposed.replace(bytes.offset, bytes.length, replacement);
    updateElementFromTextField(proposed);
    updateTextFieldFromElement();
    element->handleEditingChanged(*this);
    return false;
}

// Stores nil rather than 0 and reports the edit, then answers true so that the field empties its
// own text.
bool FormDecimalTableViewCell::textFieldShouldClear(UITextField&) {
    auto element = decimalElement();
    if (!element) return true;
    auto keep = shared_from_this();
    element->setNumberValue(Value());
    element->handleEditingChanged(*this);
    return true;
}
