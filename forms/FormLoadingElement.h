#pragma once

// A row with a spinning indicator: what a dynamic section shows until its first binding.

#include "forms/FormElement.h"

class FormLoadingElement : public FormElement {
public:
    FormLoadingElement() = default;

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    // The indicator's style: 0 large white, 1 white, 2 grey.
    std::int64_t indicatorStyle() const { return indicatorStyle_; }
    void setIndicatorStyle(std::int64_t style) { indicatorStyle_ = style; }

    // A new cell every time, with a started indicator near its left.
    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;

private:
    std::int64_t indicatorStyle_ = 2;
};
