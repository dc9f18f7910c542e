#include "toolkit/SheetLocalePicker.h"

#include <algorithm>

#include "platform/foundation/ActionTable.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/ui/UILabel.h"

namespace {

std::vector<std::string> parts(const std::string& name) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = name.find('/', start);
        out.push_back(name.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) return out;
        start = slash + 1;
    }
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

std::optional<std::pair<std::string, std::string>> SheetLocalePicker::split(const std::string& name) {
    std::vector<std::string> p = parts(name);
    if (p.size() == 2) return std::pair{p[0], p[1]};
    if (p.size() == 3) return std::pair{p[0], p[1] + "/" + p[2]};
    return std::nullopt;
}

void SheetLocalePicker::fillContinentsAndCities() {
    continents_.clear();
    continentsAndCityDictionary_.clear();
    for (const std::string& name : NSTimeZone::knownTimeZoneNames()) {
        auto pair = split(name);
        if (!pair) continue;
        auto [continent, city] = *pair;
        auto found = continentsAndCityDictionary_.find(continent);
        if (found == continentsAndCityDictionary_.end()) {
            continents_.push_back(continent);
            found = continentsAndCityDictionary_.emplace(continent, std::vector<std::string>{}).first;
        }
        found->second.push_back(city);
    }
}

void SheetLocalePicker::setSelectedRows() {
    const std::string name = initialTimeZone_ ? initialTimeZone_->name() : NSTimeZone::localTimeZone().name();
    const std::size_t slash = name.find('/');
    selectedContinent_ = name.substr(0, slash);
    selectedCity_ = slash == std::string::npos ? "" : name.substr(slash + 1);
}

const std::vector<std::string>& SheetLocalePicker::getCitiesByContinent(const std::string& continent) const {
    static const std::vector<std::string> none;
    auto found = continentsAndCityDictionary_.find(continent);
    return found == continentsAndCityDictionary_.end() ? none : found->second;
}

void SheetLocalePicker::selectCurrentLocale(UIPickerView& pickerView) {
    auto continent = std::find(continents_.begin(), continents_.end(), selectedContinent_);
    const std::vector<std::string>& cities = getCitiesByContinent(selectedContinent_);
    auto city = std::find(cities.begin(), cities.end(), selectedCity_);
    if (continent != continents_.end() && city != cities.end()) {
        pickerView.selectRow(continent - continents_.begin(), 0, true);
        pickerView.reloadComponent(1);
        pickerView.selectRow(city - cities.begin(), 1, true);
        return;
    }
    // A preset the lists cannot hold: what the wheels show is what Done reports.
    selectedContinent_ = continents_.empty() ? "" : continents_.front();
    const std::vector<std::string>& first = getCitiesByContinent(selectedContinent_);
    selectedCity_ = first.empty() ? "" : first.front();
    pickerView.reloadComponent(1);
    pickerView.selectRow(0, 0, false);
    pickerView.selectRow(0, 1, false);
}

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

std::int64_t SheetLocalePicker::numberOfRowsInComponent(UIPickerView&, std::int64_t component) {
    return component == 0 ? std::int64_t(continents_.size()) : std::int64_t(getCitiesByContinent(selectedContinent_).size());
}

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
        NSDateFormatter formatter;
        formatter.setDateFormat("z");
        formatter.setTimeZone(*zone);
        shortName = formatter.stringFromDate(Clock::now());
    }
    return city + " (" + shortName + ")";
}

UIViewPtr SheetLocalePicker::viewForRow(UIPickerView& pickerView, std::int64_t row, std::int64_t component, UIViewPtr reusingView) {
    auto label = std::dynamic_pointer_cast<UILabel>(reusingView);
    if (!label) {
        label = std::make_shared<UILabel>(CGRectMake(0, 0, component == 0 ? kContinentWidth : kCityWidth, 32));
        label->setTextAlignment(NSTextAlignment::Center);
        label->setFont(UIFont::systemFontOfSize(20));
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.5);
        label->setBackgroundColor(UIColor::clearColor());
    }
    label->setText(titleForRow(pickerView, row, component).value_or(""));
    return label;
}

std::optional<double> SheetLocalePicker::widthForComponent(UIPickerView&, std::int64_t component) {
    return component == 0 ? kContinentWidth : kCityWidth;
}

void SheetLocalePicker::didSelectRow(UIPickerView& pickerView, std::int64_t row, std::int64_t component) {
    if (component == 0) {
        if (row < 0 || row >= std::int64_t(continents_.size())) return;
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

void SheetLocalePicker::notifyTargetDidCancelWithAction(std::weak_ptr<Object> target, const std::string& action, const Value& origin) {
    if (onActionSheetCancel_) {
        onActionSheetCancel_(*this);
        return;
    }
    AbstractSheetPicker::notifyTargetDidCancelWithAction(std::move(target), action, origin);
}

void SheetLocalePicker::customButtonPressed(UIBarButtonItem& sender) {
    CustomButton& button = customButtonForTag(sender.tag());
    switch (button.buttonAction) {
    case SetValue: {
        const NSTimeZone* zone = std::get_if<NSTimeZone>(&button.buttonValue);
        auto wheel = std::dynamic_pointer_cast<UIPickerView>(pickerView());
        if (!zone || !wheel) return;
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
