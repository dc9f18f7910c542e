#pragma once

// How a text is drawn: a font by the platform's name, a size and a colour. Names the
// platform does not know draw in the default face.

#include <string>

#include "platform/chart/ChartColor.h"
#include "platform/graphics/TextLayout.h"

struct ChartTextStyle {
    std::string fontName = "Helvetica";
    double fontSize = 12;
    ChartColor color = ChartColor::blackColor();

    static ChartTextStyle textStyle() { return {}; }
    // The style as text layout takes it: one line, left aligned, never cut.
    TextStyle layoutStyle() const;
    friend bool operator==(const ChartTextStyle&, const ChartTextStyle&) = default;
};

using ChartMutableTextStyle = ChartTextStyle;
