#pragma once

// The current look and preferences as the themed widgets read them when they are made.

#include "foundation/Theme.h"

// The current look, or nullptr before the application has one.
ThemePtr currentTheme();
// The "autofitfont" preference (on when there are no preferences yet).
bool currentAutofitFont();
