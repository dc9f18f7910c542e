/*
 * Fills in the flat look by laying down the base look's defaults and then overriding them through
 * the setters for colours, fonts, alignments, toolbar and cell border.
 */
#include "forms/FormFlatAppearance.h"

void FormFlatAppearance::setDefaults() {
    // Has to run first: called after the setters below, the base defaults could overwrite what
    // they set.
    FormAppearance::setDefaults();
    setLabelColorDisabled(UIColor::lightGrayColor());
    setLabelColorEnabled(UIColor::blackColor());
    setActionColorDisabled(UIColor::lightGrayColor());
    setActionColorEnabled(UIColor::blackColor());
    // std::nullopt leaves the title font without a choice of this look, while the clear shadow
    // colour below is an actual value.
    setSectionTitleFont(std::nullopt);
    setSectionTitleShadowColor(UIColor::clearColor());
    setSectionTitleColor(std::nullopt);
    setSectionFooterFont(std::nullopt);
    setSectionFooterColor(UIColor::colorWithRed(0.2417, 0.5295, 0.9396, 1));
    setLabelFont(UIFont::preferredFontForTextStyle(UIFontTextStyleHeadline));
    setLabelAlignment(0);
    setBackgroundColorDisabled(UIColor::whiteColor());
    setBackgroundColorEnabled(UIColor::whiteColor());
    setEntryTextColorDisabled(UIColor::lightGrayColor());
    setEntryTextColorEnabled(UIColor::colorWithRed(0.243, 0.306, 0.435, 1));
    setEntryAlignment(0);
    setEntryFont(UIFont::preferredFontForTextStyle(UIFontTextStyleBody));
    setButtonAlignment(0);
    setValueColorEnabled(UIColor::colorWithRed(0.1653, 0.2532, 0.4543, 1));
    setValueColorDisabled(UIColor::lightGrayColor());
    setValueFont(UIFont::preferredFontForTextStyle(UIFontTextStyleBody));
    setValueAlignment(2);
    setToolbarStyle(0);
    setToolbarTranslucent(true);
    setCellBorderWidth(14);
}
