/*
 * Offers the platform's time zones on two wheels, region and city, and reports the zone they end
 * on. Building the wheel fills the lists from the known zone names, splits the initial zone's name
 * into a region and a city, and moves the wheels there. After that selectedContinent_ and
 * selectedCity_ are the state shared by row counts, titles, wheel changes and Done. The city list
 * depends on the selected region, so the region must be stored before the city wheel is reloaded.
 * Column widths are measured whenever the lists are filled.
 */
#include "toolkit/SheetLocalePicker.h"

#include <algorithm>

#include "platform/foundation/ActionTable.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UILabel.h"

namespace {

// Cuts at every slash and keeps empty pieces, so the result has one part more than the name has
// slashes. A name without a slash comes back whole as the single part.
std::vector<std::string> parts(const std::string& name) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = name.find('/', start);
        out.push_back(name.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) return out;
        // After a trailing slash this equals the name's length, which substr still accepts, giving
        // an empty last part.
        start = slash + 1;
    }
}

// Room on each side of a column's text.
constexpr double kLocaleColumnPadding = 6;
// The widest short zone name a city row adds (" (GMT+10:30)").
constexpr const char* kWidestZoneSuffix = " (GMT+10:30)";

// Measures in the font viewForRow gives its labels, so the column widths match what is drawn.
double zoneTextWidth(const std::string& text) {
    TextStyle style;
    style.font = UIFont::systemFontOfSize(SheetLocalePicker::kFontSize).description();
    return TextLayout::size(text, style).width;
}

}  // namespace

SheetLocalePickerPtr SheetLocalePicker::initWithTitle(std::optional<std::string> title, std::optional<NSTimeZone> initialSelection,
                                                      std::weak_ptr<Object> target, std::string successAction,
                                                      std::string cancelAction, const Value& origin) {
    SheetLocalePickerPtr picker(new SheetLocalePicker());
    picker->initWithTarget(std::move(target), std::move(successAction), std::move(cancelAction), origin);
    picker->setTitle(std::move(title));
    picker->initialTimeZone_ = std::move(initialSelection);
    return picker;
}

// Passes an empty target and empty actions, then sets the blocks. The notify methods look at the
// blocks first, so a block that is set wins over the target. The blocks receive the picker but not
// the origin.
SheetLocalePickerPtr SheetLocalePicker::initWithTitle(std::optional<std::string> title, std::optional<NSTimeZone> initialSelection,
                                                      DoneBlock doneBlock, CancelBlock cancelBlock, const Value& origin) {
    SheetLocalePickerPtr picker = initWithTitle(std::move(title), std::move(initialSelection), std::weak_ptr<Object>(), "", "", origin);
    picker->onActionSheetDone_ = std::move(doneBlock);
    picker->onActionSheetCancel_ = std::move(cancelBlock);
    return picker;
}

SheetLocalePickerPtr SheetLocalePicker::showPickerWithTitle(std::optional<std::string> title, std::optional<NSTimeZone> initialSelection,
                                                            std::weak_ptr<Object> target, std::string successAction,
                                                            std::string cancelAction, const Value& origin) {
    SheetLocalePickerPtr picker = initWithTitle(std::move(title), std::move(initialSelection), std::move(target),
                                                std::move(successAction), std::move(cancelAction), origin);
    picker->showSheetPicker();
    return picker;
}

SheetLocalePickerPtr SheetLocalePicker::showPickerWithTitle(std::optional<std::string> title, std::optional<NSTimeZone> initialSelection,
                                                            DoneBlock doneBlock, CancelBlock cancelBlock, const Value& origin) {
    SheetLocalePickerPtr picker =
        initWithTitle(std::move(title), std::move(initialSelection), std::move(doneBlock), std::move(cancelBlock), origin);
    picker->showSheetPicker();
    return picker;
}

// Only the first slash separates region and city: "America/Argentina/Salta" becomes "America" and
// "Argentina/Salta". Joining the pair with a slash therefore gives back the full name, which
// titleForRow relies on for its zone lookup. Names of one part, such as "GMT", or of more than
// three have no place on the wheels and yield nothing.
std::optional<std::pair<std::string, std::string>> SheetLocalePicker::split(const std::string& name) {
    std::vector<std::string> p = parts(name);
    if (p.size() == 2) return std::pair{p[0], p[1]};
    if (p.size() == 3) return std::pair{p[0], p[1] + "/" + p[2]};
    return std::nullopt;
}

// Starts from empty lists, so it can run again without doubling entries; both widthNeededOnPad and
// configuredPickerView call it. Regions keep the order in which they first turn up, and cities the
// order of the platform's names.
void SheetLocalePicker::fillContinentsAndCities() {
    continents_.clear();
    continentsAndCityDictionary_.clear();
    for (const std::string& name : NSTimeZone::knownTimeZoneNames()) {
        auto pair = split(name);
        if (!pair) continue;
        auto [continent, city] = *pair;
        auto found = continentsAndCityDictionary_.find(continent);
        // A region is added to the ordered list only when the dictionary gets its entry, so each
        // appears once and every row has a city list. The vector gives the row order, the
        // dictionary the lookup by name.
        if (found == continentsAndCityDictionary_.end()) {
            continents_.push_back(continent);
            found = continentsAndCityDictionary_.emplace(continent, std::vector<std::string>{}).first;
        }
        found->second.push_back(city);
    }
    measureNames();
}

// Only stores the two names; selectCurrentLocale moves the wheels. Without an initial zone the
// local one is taken. The cut at the first slash must agree with split, or the city would not be
// found in the lists. A name without a slash becomes the region with an empty city, which the
// lists do not hold, so the wheels then start on their first rows.
void SheetLocalePicker::setSelectedRows() {
    const std::string name = initialTimeZone_ ? initialTimeZone_->name() : NSTimeZone::localTimeZone().name();
    const std::size_t slash = name.find('/');
    selectedContinent_ = name.substr(0, slash);
    selectedCity_ = slash == std::string::npos ? "" : name.substr(slash + 1);
}

// Returns a reference, so an unknown region needs a lasting empty list to refer to. The reference
// into the dictionary holds only until the lists are filled again.
const std::vector<std::string>& SheetLocalePicker::getCitiesByContinent(const std::string& continent) const {
    static const std::vector<std::string> none;
    auto found = continentsAndCityDictionary_.find(continent);
    return found == continentsAndCityDictionary_.end() ? none : found->second;
}

// Both names must be found before either wheel is moved. A known region with an unknown city also
// falls back to the very first region, not to that region's first city.
void SheetLocalePicker::selectCurrentLocale(UIPickerView& pickerView) {
    auto continent = std::find(continents_.begin(), continents_.end(), selectedContinent_);
    const std::vector<std::string>& cities = getCitiesByContinent(selectedContinent_);
    auto city = std::find(cities.begin(), cities.end(), selectedCity_);
    if (continent != continents_.end() && city != cities.end()) {
        pickerView.selectRow(continent - continents_.begin(), 0, true);
        // The city wheel must take up the new region's rows before a row in it is selected, as the
        // index belongs to the new list.
        pickerView.reloadComponent(1);
        pickerView.selectRow(city - cities.begin(), 1, true);
        return;
    }
    // A preset the lists cannot hold: what the wheels show is what Done reports.
    selectedContinent_ = continents_.empty() ? "" : continents_.front();
    const std::vector<std::string>& first = getCitiesByContinent(selectedContinent_);
    selectedCity_ = first.empty() ? "" : first.front();
    // Follows the change of selectedContinent_, because the reload asks for the row count of that
    // region.
    pickerView.reloadComponent(1);
    pickerView.selectRow(0, 0, false);
    pickerView.selectRow(0, 1, false);
}

// The lists come first, then the names to select, then the wheel, whose data source answers from
// both. The rows are selected last, once the wheel can ask for its contents.
UIViewPtr SheetLocalePicker::configuredPickerView() {
    fillContinentsAndCities();
    setSelectedRows();
    auto wheel = std::make_shared<UIPickerView>(wheelFrame());
    auto self = std::static_pointer_cast<SheetLocalePicker>(shared_from_this());
    wheel->setDelegate(self);
    wheel->setDataSource(self);
    wheel->setShowsSelectionIndicator(true);
    selectCurrentLocale(*wheel);
    return wheel;
}

// The city count follows selectedContinent_, so each change of region has to be paired with a
// reload of column 1.
std::int64_t SheetLocalePicker::numberOfRowsInComponent(UIPickerView&, std::int64_t component) {
    return component == 0 ? std::int64_t(continents_.size()) : std::int64_t(getCitiesByContinent(selectedContinent_).size());
}

// A row outside the current list gives no title, which viewForRow turns into an empty label. City
// rows carry the zone's short name in brackets after the city.
std::optional<std::string> SheetLocalePicker::titleForRow(UIPickerView&, std::int64_t row, std::int64_t component) {
    if (component == 0) {
        if (row < 0 || row >= std::int64_t(continents_.size())) return std::nullopt;
        return continents_[std::size_t(row)];
    }
    const std::vector<std::string>& cities = getCitiesByContinent(selectedContinent_);
    if (row < 0 || row >= std::int64_t(cities.size())) return std::nullopt;
    const std::string& city = cities[std::size_t(row)];
    std::string shortName;
    if (auto zone = NSTimeZone::timeZoneWithName(selectedContinent_ + "/" + city)) {
        // The short name is formatted for the present moment, so a zone with daylight saving shows
        // the name in force now.
        NSDateFormatter formatter;
        formatter.setDateFormat("z");
        formatter.setTimeZone(*zone);
        shortName = formatter.stringFromDate(Clock::now());
    }
    return city + " (" + shortName + ")";
}

// The city width is taken over all regions, so the column keeps its width when the region changes.
// The suffix is added as one fixed widest text, which spares formatting a date for each zone. A
// widest city of 90 and a suffix of 80 give 90 + 80 + 2 * 6 = 182.
void SheetLocalePicker::measureNames() {
    double continent = 0;
    for (const std::string& name : continents_) continent = std::max(continent, zoneTextWidth(name));
    double city = 0;
    for (const auto& [name, cities] : continentsAndCityDictionary_)
        for (const std::string& one : cities) city = std::max(city, zoneTextWidth(one));
    widestContinent_ = continent + 2 * kLocaleColumnPadding;
    widestCity_ = city + zoneTextWidth(kWidestZoneSuffix) + 2 * kLocaleColumnPadding;
    // The cached columns were worked out from the previous widths, so they are dropped here.
    columns_ = Columns();
}

// Can be asked before the wheel is built, when the lists are still empty and the widths
// unmeasured; it then fills them itself.
double SheetLocalePicker::widthNeededOnPad() {
    if (continents_.empty()) fillContinentsAndCities();
    return widestContinent_ + widestCity_ + 2 * kLocaleColumnPadding;
}

// Works the columns out once for each new wheel width. On a wheel 320 wide with a region column of
// 110, 320 - 110 - 12 = 198 is left. A widest city of 182 then gets 182 and one line; one of 240
// gets 198 and two lines.
const SheetLocalePicker::Columns& SheetLocalePicker::columnsFor(UIPickerView& pickerView) {
    const double width = pickerView.columnsArea().size.width;
    if (columns_.width == width) return columns_;
    columns_.width = width;
    columns_.continent = widestContinent_;
    // The city column takes what is left, up to what its longest row needs.
    const double left = std::max(0.0, width - columns_.continent - 2 * kLocaleColumnPadding);
    columns_.city = std::min(left, widestCity_);
    columns_.cityLines = widestCity_ > left ? 2 : 1;
    return columns_;
}

// The line count comes from the widest city, so every city row has the same height even where its
// own text would fit on one line. With a line height of 20.5, two lines give 41 + 8 = 49.
std::optional<double> SheetLocalePicker::rowHeightForComponent(UIPickerView& pickerView, std::int64_t component) {
    if (component == 0) return kRowHeight;
    const int lines = columnsFor(pickerView).cityLines;
    if (lines == 1) return kRowHeight;
    return std::ceil(lines * TextLayout::lineHeight(UIFont::systemFontOfSize(kFontSize).description())) + 8;
}

// The frame, font and alignment are set only on a new label. Line count, break mode and text are
// set each time, since a reused label still holds those of its former row.
UIViewPtr SheetLocalePicker::viewForRow(UIPickerView& pickerView, std::int64_t row, std::int64_t component, UIViewPtr reusingView) {
    auto label = std::dynamic_pointer_cast<UILabel>(reusingView);
    if (!label) {
        label = std::make_shared<UILabel>(CGRectMake(0, 0, widthForComponent(pickerView, component).value_or(0),
                                                     rowHeightForComponent(pickerView, component).value_or(kRowHeight)));
        label->setTextAlignment(NSTextAlignment::Center);
        label->setFont(UIFont::systemFontOfSize(kFontSize));
        label->setBackgroundColor(UIColor::clearColor());
    }
    // A long city breaks after its region ("Argentina/") or before its zone's short name.
    const int lines = component == 0 ? 1 : columnsFor(pickerView).cityLines;
    label->setNumberOfLines(lines);
    label->setLineBreakMode(lines > 1 ? NSLineBreakMode::ByWordWrapping : NSLineBreakMode::ByTruncatingTail);
    label->setText(titleForRow(pickerView, row, component).value_or(""));
    return label;
}

std::optional<double> SheetLocalePicker::widthForComponent(UIPickerView& pickerView, std::int64_t component) {
    const Columns& columns = columnsFor(pickerView);
    return component == 0 ? columns.continent : columns.city;
}

// Turning the region wheel also changes the city, though the user never touched that wheel. The
// city is therefore read again from the row the city wheel stands on after the reload, so that
// Done reports what is shown. Rows outside the lists are ignored.
void SheetLocalePicker::didSelectRow(UIPickerView& pickerView, std::int64_t row, std::int64_t component) {
    if (component == 0) {
        if (row < 0 || row >= std::int64_t(continents_.size())) return;
        // Must be stored before the reload, which reads the city list through it.
        selectedContinent_ = continents_[std::size_t(row)];
        pickerView.reloadComponent(1);
        // The reload keeps the city wheel within the new continent's list.
        const std::vector<std::string>& cities = getCitiesByContinent(selectedContinent_);
        const std::int64_t cityRow = pickerView.selectedRowInComponent(1);
        selectedCity_ = cityRow >= 0 && cityRow < std::int64_t(cities.size()) ? cities[std::size_t(cityRow)] : "";
        return;
    }
    const std::vector<std::string>& cities = getCitiesByContinent(selectedContinent_);
    if (row >= 0 && row < std::int64_t(cities.size())) selectedCity_ = cities[std::size_t(row)];
}

// The zone is looked up before anyone is told, so block and target both receive a real zone. The
// block comes first; the target is tried only when no block is set, and gets the zone and the
// origin in one array. An unusable target is logged here and does not raise.
void SheetLocalePicker::notifyTargetDidSucceedWithAction(std::weak_ptr<Object> target, const std::string& action, const Value& origin) {
    auto zone = NSTimeZone::timeZoneWithName(selectedZoneName());
    if (!zone) {
        // Only a platform without zone data gets here: nothing to report.
        logLine("No time zone named " + selectedZoneName());
        return;
    }
    if (onActionSheetDone_) {
        onActionSheetDone_(*this, *zone);
        return;
    }
    auto strong = target.lock();
    if (strong && !action.empty() && respondsToSelector(*strong, action)) {
        performSelector(*strong, action, Value(Array{zone->objectValue(), origin}));
        return;
    }
    logLine(invalidTargetActionMessage(target, action));
}

// A cancel block replaces the target's cancel action; without one the base class handles the
// cancellation.
void SheetLocalePicker::notifyTargetDidCancelWithAction(std::weak_ptr<Object> target, const std::string& action, const Value& origin) {
    if (onActionSheetCancel_) {
        onActionSheetCancel_(*this);
        return;
    }
    AbstractSheetPicker::notifyTargetDidCancelWithAction(std::move(target), action, origin);
}

// A button holding a value only turns the wheels, while the selector and block kinds go on to the
// closing path.
void SheetLocalePicker::customButtonPressed(UIBarButtonItem& sender) {
    CustomButton& button = customButtonForTag(sender.tag());
    switch (button.buttonAction) {
    case SetValue: {
        const NSTimeZone* zone = std::get_if<NSTimeZone>(&button.buttonValue);
        auto wheel = std::dynamic_pointer_cast<UIPickerView>(pickerView());
        // A value that is not a time zone, or a press while there is no wheel, changes nothing.
        if (!zone || !wheel) return;
        // The button's zone replaces the initial one and then takes the same route as on opening,
        // so a zone the lists do not hold again ends on the first rows.
        initialTimeZone_ = *zone;
        setSelectedRows();
        selectCurrentLocale(*wheel);
        return;
    }
    case SendSelector:
    case RunBlock: performClosingCustomButton(button); return;
    default: raise("Unknown action type");
    }
}
