/*
 * Builds a segmented control that keeps no segment selected, tinted only if a theme exists at
 * construction.
 */
#include "toolkit/SegmentedButton.h"

#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"

SegmentedButton::SegmentedButton(std::vector<std::string> items) : UISegmentedControl(std::move(items)) {
    setMomentary(true);
    if (ThemePtr theme = QuorAppDelegate::ApplicationDelegate()->currentStyle()) setTintColor(theme->buttonTitleColor());
}
