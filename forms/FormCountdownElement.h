#pragma once

// A duration chosen on the countdown wheel (hours and minutes), kept as seconds in
// ticksValue and shown as "1 hrs, 5 mins". Its date is always now plus the duration, so it
// cannot be set.

#include <memory>
#include <optional>

#include "forms/FormDateTimeInlineElement.h"

class FormCountdownElement : public FormDateTimeInlineElement {
public:
    // No time on the clock yet (0 seconds).
    FormCountdownElement() = default;

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    std::optional<double> ticksValue() const override { return ticksValue_; }
    void setTicksValue(std::optional<double> ticks) override { ticksValue_ = ticks; }
    // Now plus the duration.
    Date dateValue() const override;
    // Logs and keeps the duration.
    void setDateValue(Date date) override;

    // The inline cell, in countdown mode.
    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;

private:
    std::optional<double> ticksValue_ = 0.0;
};

using FormCountdownElementPtr = std::shared_ptr<FormCountdownElement>;
