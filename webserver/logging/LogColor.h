#pragma once

// A colour for console lines: red, green and blue as fractions from 0 to 1.

struct LogColor {
    double red = 0;
    double green = 0;
    double blue = 0;

    // From 0-255 components.
    static constexpr LogColor fromComponents(int red, int green, int blue) {
        return LogColor{red / 255.0, green / 255.0, blue / 255.0};
    }
    friend bool operator==(const LogColor&, const LogColor&) = default;
};
