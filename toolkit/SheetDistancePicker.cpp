/*
 * Turns two whole numbers into rows of single-digit wheels and back. The init stores the clamped
 * maxima and presets and derives from each maximum how many digit wheels its unit gets; those
 * counts fix the column layout that the row, title, width and reading methods all share. Building
 * the wheel spreads the presets over the digit columns, and Done reads the digits straight off the
 * wheel, so the stored presets do not follow the user's turning. Column widths are measured from
 * the text and cached for the last wheel width seen.
 */
#include "toolkit/SheetDistancePicker.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/ActionTable.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UILabel.h"

namespace {

// Expects a value of zero or more, since a minus sign would be counted as a digit. Zero gives 1,
// 999 gives 3 and 1000 gives 4, so even a maximum of zero keeps one wheel.
std::int64_t decimalLength(std::int64_t value) { return std::int64_t(std::to_string(value).size()); }

// Place value of a digit wheel, as a floating power of ten turned into an integer.
std::int64_t placeValue(std::int64_t digits, std::int64_t position) { return std::int64_t(std::pow(10.0, double(digits - 1 - position))); }

constexpr double kDistanceFontSize = 20;
// The smallest size the unit names shrink to on a wheel too narrow for them.
constexpr double kSmallestUnitNameSize = 10;
// Room on each side of a column's text.
constexpr double kDistanceColumnPadding = 5;

// The font passed in must be the one viewForRow draws with, or the columns would not fit their
// text.
double unitTextWidth(const std::string& text, const UIFont& font) {
    TextStyle style;
    style.font = font.description();
    return TextLayout::size(text, style).width;
}

}  // namespace

SheetDistancePickerPtr SheetDistancePicker::initWithTitle(std::optional<std::string> title, std::string bigUnitString,
                                                          std::int64_t bigUnitMax, std::int64_t selectedBigUnit,
                                                          std::string smallUnitString, std::int64_t smallUnitMax,
                                                          std::int64_t selectedSmallUnit, std::weak_ptr<Object> target,
                                                          std::string action, const Value& origin) {
    SheetDistancePickerPtr picker(new SheetDistancePicker());
    picker->initWithTarget(std::move(target), std::move(action), "", origin);
    picker->setTitle(std::move(title));
    picker->bigUnitString_ = std::move(bigUnitString);
    // The maximum is raised to zero before the preset is clamped, because std::clamp needs its
    // lower bound to be no greater than its upper one. With a maximum of 250, a preset of 300
    // becomes 250 and one of -4 becomes 0.
    picker->bigUnitMax_ = std::max<std::int64_t>(0, bigUnitMax);
    picker->selectedBigUnit_ = std::clamp<std::int64_t>(selectedBigUnit, 0, picker->bigUnitMax_);
    picker->smallUnitString_ = std::move(smallUnitString);
    picker->smallUnitMax_ = std::max<std::int64_t>(0, smallUnitMax);
    picker->selectedSmallUnit_ = std::clamp<std::int64_t>(selectedSmallUnit, 0, picker->smallUnitMax_);
    // Counted from the clamped maximum, never from the raw argument. The whole column layout hangs
    // on these two counts, so they must be set before a wheel is built.
    picker->bigUnitDigits_ = decimalLength(picker->bigUnitMax_);
    picker->smallUnitDigits_ = decimalLength(picker->smallUnitMax_);
    return picker;
}

SheetDistancePickerPtr SheetDistancePicker::showPickerWithTitle(std::optional<std::string> title, std::string bigUnitString,
                                                                std::int64_t bigUnitMax, std::int64_t selectedBigUnit,
                                                                std::string smallUnitString, std::int64_t smallUnitMax,
                                                                std::int64_t selectedSmallUnit, std::weak_ptr<Object> target,
                                                                std::string action, const Value& origin) {
    SheetDistancePickerPtr picker = initWithTitle(std::move(title), std::move(bigUnitString), bigUnitMax, selectedBigUnit,
                                                  std::move(smallUnitString), smallUnitMax, selectedSmallUnit, std::move(target),
                                                  std::move(action), origin);
    picker->showSheetPicker();
    return picker;
}

// The delegate and data source are attached before any digit is selected, because the wheel learns
// its columns and rows from them. shared_from_this needs the picker to be owned by a shared
// pointer already, which initWithTitle sees to.
UIViewPtr SheetDistancePicker::configuredPickerView() {
    auto wheel = std::make_shared<DistancePickerView>(wheelFrame());
    auto self = std::static_pointer_cast<SheetDistancePicker>(shared_from_this());
    wheel->setDelegate(self);
    wheel->setDataSource(self);
    wheel->setShowsSelectionIndicator(true);
    selectDigits(*wheel, 0, bigUnitDigits_, selectedBigUnit_);
    selectDigits(*wheel, smallUnitFirstComponent(), smallUnitDigits_, selectedSmallUnit_);
    return wheel;
}

// Works from the highest place down, taking off what the earlier wheels already show. For 305 on
// three wheels, 305 / 100 gives row 3, then (305 - 300) / 10 gives row 0, then 5 / 1 gives row 5.
// A digit wheel's row number is the digit itself, so no lookup is needed.
void SheetDistancePicker::selectDigits(UIPickerView& wheel, std::int64_t first, std::int64_t digits, std::int64_t value) {
    std::int64_t placed = 0;
    for (std::int64_t position = 0; position < digits; ++position) {
        const std::int64_t place = placeValue(digits, position);
        const std::int64_t row = place > 0 ? (value - placed) / place : 0;
        wheel.selectRow(row, first + position, false);
        placed += row * place;
    }
}

// The inverse of selectDigits: rows 3, 0 and 5 give 300 + 0 + 5 = 305. A negative row, meaning no
// selection, counts as the digit zero instead of lowering the sum.
std::int64_t SheetDistancePicker::readDigits(UIPickerView& wheel, std::int64_t first, std::int64_t digits) {
    std::int64_t value = 0;
    for (std::int64_t position = 0; position < digits; ++position)
        value += std::max<std::int64_t>(0, wheel.selectedRowInComponent(first + position)) * placeValue(digits, position);
    return value;
}

// Each name column follows directly after its unit's digits. With maxima of 999 and 99, columns 0
// to 2 are the big digits, 3 the big name, 4 and 5 the small digits and 6 the small name.
bool SheetDistancePicker::isNameColumn(std::int64_t component) const {
    return component == bigUnitDigits_ || component == smallUnitFirstComponent() + smallUnitDigits_;
}

std::int64_t SheetDistancePicker::numberOfComponentsInPickerView(UIPickerView&) { return bigUnitDigits_ + smallUnitDigits_ + 2; }

std::int64_t SheetDistancePicker::numberOfRowsInComponent(UIPickerView&, std::int64_t component) {
    // Name columns are sorted out first, so that the checks below see digit wheels only. A maximum
    // of 250 gives its first wheel 250 / 100 + 1 = 3 rows, the digits 0 to 2.
    if (isNameColumn(component)) return 1;
    // The first digit wheel of a unit goes only as far as its maximum allows.
    if (component == 0) return bigUnitMax_ / placeValue(bigUnitDigits_, 0) + 1;
    if (component == smallUnitFirstComponent()) return smallUnitMax_ / placeValue(smallUnitDigits_, 0) + 1;
    return 10;
}

// The big name has to be tested first, since isNameColumn is true for both names and the second
// test takes whatever remains to be the small one.
std::optional<std::string> SheetDistancePicker::titleForRow(UIPickerView&, std::int64_t row, std::int64_t component) {
    if (component == bigUnitDigits_) return bigUnitString_;
    if (isNameColumn(component)) return smallUnitString_;
    return std::to_string(row);
}

// Takes the widest of the ten digits so that the column fits whichever row is showing. If that
// digit measures 12 points, the column is 12 + 2 * 5 = 22 wide.
double SheetDistancePicker::digitColumnWidth() {
    double digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, unitTextWidth(std::string(1, c), UIFont::systemFontOfSize(kDistanceFontSize)));
    return digit + 2 * kDistanceColumnPadding;
}

double SheetDistancePicker::namesWidth(double fontSize) const {
    const UIFont bold = UIFont::boldSystemFontOfSize(fontSize);
    return unitTextWidth(bigUnitString_, bold) + unitTextWidth(smallUnitString_, bold);
}

double SheetDistancePicker::widthNeededOnPad() {
    // The digit columns, both names with their padding, and a margin at each end.
    return double(bigUnitDigits_ + smallUnitDigits_) * digitColumnWidth() + namesWidth(kDistanceFontSize) + 6 * kDistanceColumnPadding;
}

// The result is kept until the wheel's width changes, as widths are asked for column by column and
// label by label. Anything new that alters the names or digit counts after the first call would
// also have to reset columns_.
const SheetDistancePicker::Columns& SheetDistancePicker::columnsFor(UIPickerView& pickerView) {
    const double width = pickerView.columnsArea().size.width;
    if (columns_.width == width) return columns_;
    columns_.width = width;
    columns_.digit = digitColumnWidth();
    // Takes off the same six paddings that widthNeededOnPad adds: two for each name and one at
    // each end. The two sums must change together.
    const double room = width - double(bigUnitDigits_ + smallUnitDigits_) * columns_.digit - 6 * kDistanceColumnPadding;
    // Both names shrink together, in half points, only when the wheel is too narrow for them.
    double size = kDistanceFontSize;
    const double names = namesWidth(size);
    // A first estimate by proportion, rounded down to a half point: names 200 wide in a room of
    // 150 give 20 * 150 / 200 = 15. Text width need not scale exactly with font size, so the loop
    // below measures again and steps down further if needed. A room of zero or less ends at the
    // smallest size.
    if (names > room && names > 0) size = std::max(kSmallestUnitNameSize, std::floor(kDistanceFontSize * room / names * 2) / 2);
    while (size > kSmallestUnitNameSize && namesWidth(size) > room) size -= 0.5;
    columns_.nameFontSize = size;
    const UIFont bold = UIFont::boldSystemFontOfSize(size);
    columns_.bigName = unitTextWidth(bigUnitString_, bold) + 2 * kDistanceColumnPadding;
    columns_.smallName = unitTextWidth(smallUnitString_, bold) + 2 * kDistanceColumnPadding;
    return columns_;
}

std::optional<double> SheetDistancePicker::widthForComponent(UIPickerView& pickerView, std::int64_t component) {
    const Columns& columns = columnsFor(pickerView);
    if (component == bigUnitDigits_) return columns.bigName;
    if (isNameColumn(component)) return columns.smallName;
    return columns.digit;
}

UIViewPtr SheetDistancePicker::viewForRow(UIPickerView& pickerView, std::int64_t row, std::int64_t component, UIViewPtr reusingView) {
    auto label = std::dynamic_pointer_cast<UILabel>(reusingView);
    if (!label) {
        label = std::make_shared<UILabel>(CGRectMake(0, 0, widthForComponent(pickerView, component).value_or(0), 30));
        label->setTextAlignment(NSTextAlignment::Center);
        label->setBackgroundColor(UIColor::clearColor());
    }
    // Font and text are set on reused labels too, since they may still carry those of another row.
    label->setFont(isNameColumn(component) ? UIFont::boldSystemFontOfSize(columnsFor(pickerView).nameFontSize)
                                           : UIFont::systemFontOfSize(kDistanceFontSize));
    label->setText(titleForRow(pickerView, row, component).value_or(""));
    return label;
}

void SheetDistancePicker::notifyTargetDidSucceedWithAction(std::weak_ptr<Object> target, const std::string& action,
                                                           const Value& origin) {
    // Without a wheel the clamped presets are reported instead.
    auto wheel = std::dynamic_pointer_cast<UIPickerView>(pickerView());
    const std::int64_t big = wheel ? readDigits(*wheel, 0, bigUnitDigits_) : selectedBigUnit_;
    const std::int64_t small = wheel ? readDigits(*wheel, smallUnitFirstComponent(), smallUnitDigits_) : selectedSmallUnit_;
    auto strong = target.lock();
    // A target that is gone, an empty action or one the target does not answer to raises an error
    // here, before anything is sent.
    if (!strong || action.empty() || !respondsToSelector(*strong, action)) raise(invalidTargetActionMessage(target, action));
    performSelector(*strong, action, Value(Array{Value(big), Value(small), origin}));
}

void SheetDistancePicker::customButtonPressed(UIBarButtonItem&) {
    logLine("Not implemented. If you get around to it, please contribute back to the project :)");
}
