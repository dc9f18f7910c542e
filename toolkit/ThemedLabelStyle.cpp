/*
 * Reads the look and preferences from the application delegate at each call, so later calls see
 * changes.
 */
#include "toolkit/ThemedLabelStyle.h"

#include "foundation/Preferences.h"
#include "foundation/QuorAppDelegate.h"

ThemePtr currentTheme() { return QuorAppDelegate::ApplicationDelegate()->currentStyle(); }

bool currentAutofitFont() {
    const PreferencesPtr& preferences = QuorAppDelegate::ApplicationDelegate()->currentPreferences();
    return preferences ? preferences->autofitfont() : true;
}
