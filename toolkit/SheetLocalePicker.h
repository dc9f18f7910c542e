#pragma once

// The picker of a time zone: a continent wheel and a city wheel, filled from the platform's
// known time-zone names ("Europe/Berlin", "America/Argentina/Buenos_Aires": the first part is
// the continent, the rest the city). Done reports the zone; Cancel reports a cancellation. A
// preset the lists cannot hold (a zone named by its offset) shows and reports the first
// continent and its first city.
//
// The continent column is as wide as the longest continent; the city column takes the rest of
// the wheel. A city that does not fit there on one line at 20 points gets a second line (all
// city rows grow to two), never a smaller face.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSTimeZone.h"
#include "platform/ui/UIPickerView.h"
#include "toolkit/AbstractSheetPicker.h"

class SheetLocalePicker;
using SheetLocalePickerPtr = std::shared_ptr<SheetLocalePicker>;

class SheetLocalePicker : public AbstractSheetPicker, public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    using DoneBlock = std::function<void(SheetLocalePicker& picker, const NSTimeZone& selectedValue)>;
    using CancelBlock = std::function<void(SheetLocalePicker& picker)>;

    static constexpr double kFontSize = 20;
    static constexpr double kRowHeight = 32;

    // The success action takes (zone, origin), the zone as NSTimeZone::objectValue; the
    // cancel action the origin.
    static SheetLocalePickerPtr initWithTitle(std::optional<std::string> title, std::optional<NSTimeZone> initialSelection,
                                              std::weak_ptr<Object> target, std::string successAction, std::string cancelAction,
                                              const Value& origin);
    static SheetLocalePickerPtr initWithTitle(std::optional<std::string> title, std::optional<NSTimeZone> initialSelection,
                                              DoneBlock doneBlock, CancelBlock cancelBlock, const Value& origin);
    static SheetLocalePickerPtr showPickerWithTitle(std::optional<std::string> title, std::optional<NSTimeZone> initialSelection,
                                                    std::weak_ptr<Object> target, std::string successAction,
                                                    std::string cancelAction, const Value& origin);
    static SheetLocalePickerPtr showPickerWithTitle(std::optional<std::string> title, std::optional<NSTimeZone> initialSelection,
                                                    DoneBlock doneBlock, CancelBlock cancelBlock, const Value& origin);

    std::string className() const override { return "SheetLocalePicker"; }

    // In order of first appearance among the known names.
    const std::vector<std::string>& continents() const { return continents_; }
    const std::map<std::string, std::vector<std::string>>& continentsAndCityDictionary() const { return continentsAndCityDictionary_; }
    // nil: the device's local time zone.
    const std::optional<NSTimeZone>& initialTimeZone() const { return initialTimeZone_; }
    void setInitialTimeZone(std::optional<NSTimeZone> zone) { initialTimeZone_ = std::move(zone); }
    const std::string& selectedContinent() const { return selectedContinent_; }
    const std::string& selectedCity() const { return selectedCity_; }
    const DoneBlock& onActionSheetDone() const { return onActionSheetDone_; }
    void setOnActionSheetDone(DoneBlock block) { onActionSheetDone_ = std::move(block); }
    const CancelBlock& onActionSheetCancel() const { return onActionSheetCancel_; }
    void setOnActionSheetCancel(CancelBlock block) { onActionSheetCancel_ = std::move(block); }

    void fillContinentsAndCities();
    // The preset's continent and city.
    void setSelectedRows();
    void selectCurrentLocale(UIPickerView& pickerView);
    const std::vector<std::string>& getCitiesByContinent(const std::string& continent) const;

    std::int64_t numberOfComponentsInPickerView(UIPickerView& pickerView) override { return 2; }
    std::int64_t numberOfRowsInComponent(UIPickerView& pickerView, std::int64_t component) override;
    std::optional<std::string> titleForRow(UIPickerView& pickerView, std::int64_t row, std::int64_t component) override;
    std::optional<double> widthForComponent(UIPickerView& pickerView, std::int64_t component) override;
    std::optional<double> rowHeightForComponent(UIPickerView& pickerView, std::int64_t component) override;
    // A label of the column's width, in one or two lines of 20 points.
    UIViewPtr viewForRow(UIPickerView& pickerView, std::int64_t row, std::int64_t component, UIViewPtr reusingView) override;
    void didSelectRow(UIPickerView& pickerView, std::int64_t row, std::int64_t component) override;

    void customButtonPressed(UIBarButtonItem& sender) override;

protected:
    UIViewPtr configuredPickerView() override;
    // Room for the longest continent and the longest city beside it.
    double widthNeededOnPad() override;
    void notifyTargetDidSucceedWithAction(std::weak_ptr<Object> target, const std::string& action, const Value& origin) override;
    void notifyTargetDidCancelWithAction(std::weak_ptr<Object> target, const std::string& action, const Value& origin) override;

private:
    SheetLocalePicker() = default;
    // A name's continent and city; std::nullopt for a name of one part or more than three.
    static std::optional<std::pair<std::string, std::string>> split(const std::string& name);
    std::string selectedZoneName() const { return selectedContinent_ + "/" + selectedCity_; }
    // The columns for a wheel whose columns share `width`: how wide each is, and in how many
    // lines a city is shown.
    struct Columns {
        double width = -1;
        double continent = 0;
        double city = 0;
        int cityLines = 1;
    };
    // The widest continent and the widest city row in one line, padding included (measured
    // once the lists are filled).
    void measureNames();
    const Columns& columnsFor(UIPickerView& pickerView);

    std::vector<std::string> continents_;
    DoneBlock onActionSheetDone_;
    CancelBlock onActionSheetCancel_;
    std::map<std::string, std::vector<std::string>> continentsAndCityDictionary_;
    std::optional<NSTimeZone> initialTimeZone_;
    std::string selectedContinent_;
    std::string selectedCity_;
    Columns columns_;
    double widestContinent_ = 0;
    double widestCity_ = 0;
};
