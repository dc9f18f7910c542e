#pragma once

// The main screen: its bounds follow the interface orientation (the shorter side is the
// height in landscape), as on systems since 8.

#include "platform/graphics/CGGeometry.h"

class UIScreen {
public:
    static UIScreen& mainScreen();
    CGRect bounds() const;
    double scale() const;
};
