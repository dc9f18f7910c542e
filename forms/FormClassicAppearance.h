#pragma once

// The classic look of older systems: bold titles, and grouped sections whose headers and
// footers it builds itself, inset by a margin that grows with the table's width.

#include "forms/FormAppearance.h"

class FormClassicAppearance : public FormAppearance {
public:
    FormClassicAppearance() { FormClassicAppearance::setDefaults(); }

    void setDefaults() override;

    // A view holding the section's title, for a grouped table and a set section title font;
    // nullptr otherwise.
    UIViewPtr buildHeaderForSection(FormSection& section, UITableView& tableView, std::int64_t index) override;
    // Stores a view holding the footer text as the section's footer view (grouped tables with
    // a set footer font) and answers nullptr: the delegate finds the section's own view next.
    UIViewPtr buildFooterForSection(FormSection& section, UITableView& tableView, std::int64_t index) override;
    // Heights of wrapped titles and footers; -1 where the section shows none.
    double heightForHeaderInSection(FormSection& section, UITableView& tableView, std::int64_t index) override;
    double heightForFooterInSection(FormSection& section, UITableView& tableView, std::int64_t index) override;

    // The inset of grouped sections for a table of that width.
    static float currentGroupedTableViewMarginForTableView(const UITableView& tableView);
    static float groupedMarginForWidth(double width);

protected:
    FormAppearancePtr newInstance() const override { return std::make_shared<FormClassicAppearance>(); }
};
