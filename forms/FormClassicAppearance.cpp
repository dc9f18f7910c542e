/*
 * Supplies the fonts, colours and alignments of the classic look and lays out section titles and
 * footers for grouped tables. Headers and footers take different paths: a header view is returned
 * to the caller, while a footer view is stored in the section and its height is read back from
 * there. Views and heights share one inset, the grouped margin plus 8, except for the header
 * height of grouped tables, which uses fixed side widths. The height methods take their font from
 * the appearance of the section's form, the build methods from this object.
 */
#include "forms/FormClassicAppearance.h"

#include <algorithm>

#include "forms/FormRootElement.h"
#include "forms/FormSection.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"

namespace {

// The appearance of the section's form: the root's, else the one asked.
FormAppearance& sectionAppearance(FormSection& section, FormAppearance& fallback) {
    // The result is a reference, so it holds good only as long as someone else keeps that
    // appearance alive; callers use it at once and do not store it.
    if (FormRootElementPtr root = section.rootElement())
        if (FormAppearancePtr appearance = root->appearance()) return *appearance;
    return fallback;
}

// The width is the limit at which the text wraps, so a narrower width can give a taller result.
double textHeight(const std::string& text, const UIFont& font, double width) { return font.sizeOfString(text, width).height; }

}  // namespace

void FormClassicAppearance::setDefaults() {
    // The base goes first: its values stay where nothing below replaces them, and would overwrite
    // these if it ran last.
    FormAppearance::setDefaults();
    const UIColor slate = UIColor::colorWithRed(0.298039, 0.337255, 0.423529, 1);
    setLabelColorDisabled(UIColor::lightGrayColor());
    setLabelColorEnabled(UIColor::blackColor());
    setActionColorDisabled(UIColor::lightGrayColor());
    setActionColorEnabled(UIColor::blackColor());
    setSectionTitleFont(UIFont::boldSystemFontOfSize(16));
    setSectionTitleShadowColor(UIColor::colorWithWhite(1.0, 1.0));
    setSectionTitleColor(slate);
    setSectionFooterFont(UIFont::systemFontOfSize(14));
    setSectionFooterColor(slate);
    setLabelFont(UIFont::boldSystemFontOfSize(15));
    // Alignments are kept as plain integers and turned into a text alignment by the code that
    // draws the row, as FormButtonElement does through formTextAlignment.
    setLabelAlignment(0);
    setBackgroundColorDisabled(UIColor::colorWithWhite(0.9605, 1));
    setBackgroundColorEnabled(UIColor::whiteColor());
    setEntryTextColorDisabled(UIColor::lightGrayColor());
    setEntryTextColorEnabled(UIColor::blackColor());
    setEntryAlignment(0);
    setEntryFont(UIFont::systemFontOfSize(15));
    setButtonAlignment(1);
    setValueColorEnabled(UIColor::colorWithRed(0.1653, 0.2532, 0.4543, 1));
    setValueColorDisabled(UIColor::lightGrayColor());
    setValueFont(UIFont::systemFontOfSize(15));
    setValueAlignment(2);
    setToolbarStyle(1);
    setToolbarTranslucent(true);
    setCellBorderWidth(20);
}

// A narrow table gives up all but 10 points: a width of 15 gives 5, and 20 gives 10, which meets
// the fixed 10 used below 400. From 400 on the margin is 6 percent of the width, held between 31
// and 45: 400 would give 24 and is raised to 31, 600 gives 36, and 768 would give 46.08 and is cut
// to 45.
float FormClassicAppearance::groupedMarginForWidth(double width) {
    if (width <= 20) return float(width - 10);
    if (width < 400) return 10;
    return float(std::clamp(0.06 * width, 31.0, 45.0));
}

float FormClassicAppearance::currentGroupedTableViewMarginForTableView(const UITableView& tableView) {
    return groupedMarginForWidth(tableView.bounds().size.width);
}

UIViewPtr FormClassicAppearance::buildHeaderForSection(FormSection& section, UITableView& tableView, std::int64_t index) {
    if (!sectionTitleFont() || tableView.style() != UITableViewStyle::Grouped) return nullptr;
    const double width = tableView.bounds().size.width;
    // At a width of 320 the margin is 10, so the inset is 18 and the label is 320 - 36 = 284 wide.
    const double inset = currentGroupedTableViewMarginForTableView(tableView) + 8;
    // The delegate has the first say on the height, so that the view matches the row space it
    // asked for. Without a delegate, or when it gives no height, the height is worked out here.
    std::optional<double> asked;
    if (auto delegate = tableView.delegate().lock()) asked = delegate->heightForHeaderInSection(tableView, index);
    const double height = asked ? *asked : heightForHeaderInSection(section, tableView, index);

    auto container = std::make_shared<UIView>(CGRectMake(0, 0, width, height));
    container->setBackgroundColor(UIColor::clearColor());
    container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    auto label = std::make_shared<UILabel>(CGRectMake(inset, 8, width - 2 * inset, height - 4));
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    label->setText(section.title());
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(*sectionTitleFont());
    // Zero lifts the limit on lines, so a long title wraps instead of being cut.
    label->setNumberOfLines(0);
    label->setShadowColor(sectionTitleShadowColor());
    label->setShadowOffset(CGSizeMake(0, 1));
    if (sectionTitleColor()) label->setTextColor(*sectionTitleColor());
    container->addSubview(label);
    return container;
}

UIViewPtr FormClassicAppearance::buildFooterForSection(FormSection& section, UITableView& tableView, std::int64_t) {
    if (!sectionFooterFont() || tableView.style() != UITableViewStyle::Grouped) return nullptr;
    const double width = tableView.bounds().size.width;
    const double inset = currentGroupedTableViewMarginForTableView(tableView) + 8;
    // Measured at the label's own width, so the text wraps here as it will in the label.
    const double height = textHeight(section.footer(), *sectionFooterFont(), width - 2 * inset);

    auto container = std::make_shared<UIView>(CGRectMake(0, 0, width, height));
    container->setBackgroundColor(UIColor::clearColor());
    container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    auto label = std::make_shared<UILabel>(CGRectMake(inset, 5, width - 2 * inset, height));
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    label->setText(section.footer());
    label->setTextAlignment(NSTextAlignment::Center);
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(*sectionFooterFont());
    if (sectionFooterColor()) label->setTextColor(*sectionFooterColor());
    label->setNumberOfLines(0);
    label->setShadowColor(UIColor::whiteColor());
    label->setShadowOffset(CGSizeMake(0, 1));
    container->addSubview(label);
    // From here on heightForFooterInSection finds this view and answers its height instead of
    // measuring the text again.
    section.setFooterView(container);
    return nullptr;
}

double FormClassicAppearance::heightForHeaderInSection(FormSection& section, UITableView& tableView, std::int64_t) {
    // A view set on the section decides the height, even if the section has a title too.
    if (section.headerView()) return section.headerView()->bounds().size.height;
    if (section.title().empty()) return 0;
    const double width = tableView.bounds().size.width;
    // The form's appearance may be another object than this one; its font is used so that the
    // measure follows the form, with the system font at label size when it has none.
    const UIFont font = sectionAppearance(section, *this).sectionTitleFont().value_or(UIFont::systemFontOfSize(UIFont::labelFontSize()));
    if (tableView.style() == UITableViewStyle::Grouped) {
        FormRootElementPtr root = section.rootElement();
        // In a table 320 wide the title wraps at 280 for a grouped root, and at 300 for any other
        // or for a section without a root. A text 20 high then gives 20 + 24 = 44.
        const double textWidth = root && root->grouped() ? width - 40 : width - 20;
        return textHeight(section.title(), font, textWidth) + 24;
    }
    if (section.footer().empty()) return -1;
    const double inset = currentGroupedTableViewMarginForTableView(tableView) + 8;
    return textHeight(section.title(), font, width - 2 * inset) + 22;
}

double FormClassicAppearance::heightForFooterInSection(FormSection& section, UITableView& tableView, std::int64_t) {
    if (section.footerView()) return section.footerView()->bounds().size.height;
    if (section.footer().empty()) return -1;
    const double inset = currentGroupedTableViewMarginForTableView(tableView) + 8;
    const UIFont font = sectionAppearance(section, *this).sectionFooterFont().value_or(UIFont::systemFontOfSize(UIFont::systemFontSize()));
    // The text wraps between the same insets as in buildFooterForSection: at a width of 320 that
    // is 284, and a text 17 high gives 39.
    return textHeight(section.footer(), font, tableView.bounds().size.width - 2 * inset) + 22;
}
