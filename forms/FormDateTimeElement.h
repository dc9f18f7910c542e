#pragma once

// A row showing a date (formatted for its mode) that opens a small form of date wheels: a
// date wheel keyed "date" (modes 1 and 2) and a time wheel keyed "time" (modes 0 and 2).
// When that form goes away, the date part of one and the time part of the other make the
// element's new date; a part with no wheel comes from the element's date as it was (or from
// now, in mode 1 for the time and in mode 0 for the date, and when there is no date yet).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "forms/FormRootElement.h"

class FormDialogController;

class FormDateTimeElement : public FormRootElement {
public:
    // init: grouped, date and time (mode 2), with its wheels.
    FormDateTimeElement();
    // initWithTitle:date: grouped, mode 2, no wheels yet: the row opens nothing until the
    // mode or the minute interval is set.
    FormDateTimeElement(std::string title, std::optional<Date> date);

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    std::int64_t mode() const { return mode_; }
    // Builds the wheels again for the mode.
    void setMode(std::int64_t mode);
    std::int64_t minuteInterval() const { return minuteInterval_; }
    // Builds the wheels again with the interval.
    void setMinuteInterval(std::int64_t interval);
    const std::optional<Date>& dateValue() const { return dateValue_; }
    // Stores the date and shows it on the wheels.
    void setDateValue(std::optional<Date> date);
    std::optional<double> ticksValue() const;
    // Nil changes nothing.
    void setTicksValue(std::optional<double> ticks);

    // The wheels' section for the mode (the date shown is the element's, or now).
    void initializeRoot();
    // The wheels keyed "date" and "time" show the element's date, or now.
    void updateElements();

    // The root's row, with the date formatted for the mode on the right.
    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;
    // Opens the wheels' form (when there are wheels), as the presentation mode says.
    void selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) override;
    // The date under the key (the wheels' own keys stay out of the record).
    void fetchValueIntoObject(Value& data) override;

    // The wheels' form went away: their values composed into the element's date.
    void takeDateFromChild(FormDialogController& child);

private:
    std::int64_t mode_ = 2;
    std::int64_t minuteInterval_ = 0;
    std::optional<Date> dateValue_;
};

using FormDateTimeElementPtr = std::shared_ptr<FormDateTimeElement>;
