#pragma once

// A row with a progress bar. The element owns one bar for its whole life; every cell it makes
// shows that bar.

#include <memory>

#include "forms/FormElement.h"

class UIProgressView;

class FormProgressElement : public FormElement {
public:
    FormProgressElement();

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    double progress() const { return progress_; }
    // Stores the value and moves the bar.
    void setProgress(double progress);
    const std::shared_ptr<UIProgressView>& bar() const { return bar_; }

    // A new cell every time, the bar centred in it, 60 points narrower than the row.
    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;

private:
    double progress_ = 0;
    std::shared_ptr<UIProgressView> bar_;
};
