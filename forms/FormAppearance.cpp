/*
 * Duplicates a form's look and works out the heights of section headers and footers. Both heights
 * follow one rule: a view set on the section decides, otherwise the table does.
 */
#include "forms/FormAppearance.h"

#include "forms/FormSection.h"
#include "platform/ui/UITableView.h"

FormAppearancePtr FormAppearance::copy() const {
    // newInstance is virtual, so a derived look yields an object of its own class, whose defaults
    // the assignments below then overwrite. The list is kept by hand: a new colour, font or
    // alignment left out of it would silently keep its default in every copy. An unset optional is
    // copied as well, clearing the default.
    FormAppearancePtr c = newInstance();
    // By reference, as the platform copies object properties: the colours and fonts are values
    // here, which comes to the same.
    c->labelColorDisabled_ = labelColorDisabled_;
    c->labelColorEnabled_ = labelColorEnabled_;
    c->actionColorDisabled_ = actionColorDisabled_;
    c->actionColorEnabled_ = actionColorEnabled_;
    c->labelFont_ = labelFont_;
    c->labelAlignment_ = labelAlignment_;
    c->backgroundColorDisabled_ = backgroundColorDisabled_;
    c->backgroundColorEnabled_ = backgroundColorEnabled_;
    c->tableSeparatorColor_ = tableSeparatorColor_;
    c->entryTextColorDisabled_ = entryTextColorDisabled_;
    c->entryTextColorEnabled_ = entryTextColorEnabled_;
    c->entryAlignment_ = entryAlignment_;
    c->entryFont_ = entryFont_;
    c->buttonAlignment_ = buttonAlignment_;
    c->valueColorEnabled_ = valueColorEnabled_;
    c->valueColorDisabled_ = valueColorDisabled_;
    c->valueFont_ = valueFont_;
    c->valueAlignment_ = valueAlignment_;
    c->tableBackgroundColor_ = tableBackgroundColor_;
    c->tableGroupedBackgroundColor_ = tableGroupedBackgroundColor_;
    c->sectionTitleColor_ = sectionTitleColor_;
    c->sectionTitleShadowColor_ = sectionTitleShadowColor_;
    c->sectionTitleFont_ = sectionTitleFont_;
    c->sectionFooterColor_ = sectionFooterColor_;
    c->sectionFooterFont_ = sectionFooterFont_;
    return c;
}

double FormAppearance::heightForHeaderInSection(FormSection& section, UITableView&, std::int64_t) {
    // A header view 40 points high gives 40; with no view the automatic dimension leaves the
    // sizing to the table.
    return section.headerView() ? section.headerView()->frame().size.height : UITableViewAutomaticDimension;
}

double FormAppearance::heightForFooterInSection(FormSection& section, UITableView&, std::int64_t) {
    return section.footerView() ? section.footerView()->frame().size.height : UITableViewAutomaticDimension;
}
