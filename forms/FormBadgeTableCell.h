#pragma once

// The badge row's cell: a title and, at the right, the count in a pill; a title that would
// run under the pill is shortened by the pill's width.

#include <memory>

#include "forms/FormBadgeLabel.h"
#include "forms/FormTableViewCell.h"

class FormBadgeTableCell : public FormTableViewCell {
public:
    FormBadgeTableCell();

    std::string className() const override { return "FormBadgeTableCell"; }

    FormBadgeLabel* badgeLabel() const { return badgeLabel_.get(); }
    void layoutSubviews() override;

private:
    std::shared_ptr<FormBadgeLabel> badgeLabel_;
};
