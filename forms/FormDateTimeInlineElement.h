#pragma once

// A date, a time or a countdown edited in place: the row shows the value formatted for its
// mode, and a tap brings up the date wheel as the row's keyboard. Every turn of the wheel
// goes into the element at once and runs onValueChanged.
//
// Modes are the wheel's: 0 time, 1 date, 2 date and time, 3 countdown timer.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "forms/FormEntryElement.h"
#include "platform/foundation/NSDateFormatter.h"

class FormDateTimeInlineElement : public FormEntryElement {
public:
    // init: the entry defaults, the date now; the row stays selected after a tap.
    FormDateTimeInlineElement();
    // initWithTitle:date:andMode: (the title/value initialiser with the date's description).
    FormDateTimeInlineElement(std::optional<std::string> title, Date date, std::int64_t mode);
    // initWithDate:andMode: (no title).
    FormDateTimeInlineElement(Date date, std::int64_t mode) : FormDateTimeInlineElement(std::nullopt, date, mode) {}
    // initWithKey:
    static std::shared_ptr<FormDateTimeInlineElement> initWithKey(std::string key);

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    virtual Date dateValue() const { return dateValue_; }
    virtual void setDateValue(Date date) { dateValue_ = date; }
    // Seconds since 1970 of the date; setting nil changes nothing.
    virtual std::optional<double> ticksValue() const { return dateValue().secondsSince1970; }
    virtual void setTicksValue(std::optional<double> ticks);
    std::int64_t mode() const { return mode_; }
    void setMode(std::int64_t mode) { mode_ = mode; }
    // The value in a label across the whole row instead of beside the title.
    bool centerLabel() const { return centerLabel_; }
    void setCenterLabel(bool center) { centerLabel_ = center; }
    const std::optional<Date>& minimumDate() const { return minimumDate_; }
    void setMinimumDate(std::optional<Date> date) { minimumDate_ = date; }
    const std::optional<Date>& maximumDate() const { return maximumDate_; }
    void setMaximumDate(std::optional<Date> date) { maximumDate_ = date; }
    // 0 leaves the wheel's own step.
    std::int64_t minuteInterval() const { return minuteInterval_; }
    void setMinuteInterval(std::int64_t interval) { minuteInterval_ = interval; }

    // A formatter with the date and time styles of a mode (0 time: short time; 1 date: medium
    // date; 2 both); other modes keep the formatter's defaults, which format nothing.
    static NSDateFormatter dateFormatterForMode(std::int64_t mode);

    // The time from now to the date as "hh:mm:ss" (each part negative for a past date).
    std::optional<std::string> textValue() const;

    // The date cell ("FormDateTimeInlineElement"), selectable only while enabled.
    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;
    // The date under the key.
    void fetchValueIntoObject(Value& data) override;

private:
    Date dateValue_;
    std::int64_t mode_ = 0;
    bool centerLabel_ = false;
    std::optional<Date> minimumDate_;
    std::optional<Date> maximumDate_;
    std::int64_t minuteInterval_ = 0;
};

using FormDateTimeInlineElementPtr = std::shared_ptr<FormDateTimeInlineElement>;
