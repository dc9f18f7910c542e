/*
 * Carries colours between the chart classes as plain values and converts them to and from the
 * graphics layer's CGColor, component by component. Values are stored as given, without clamping,
 * and equality is exact, so two nearly equal shades count as different.
 */
#pragma once

// A colour of the chart engine: straight RGBA components in 0...1.

#include "platform/graphics/CGContext.h"

struct ChartColor {
    double red = 0, green = 0, blue = 0, alpha = 1;

    static ChartColor colorWithComponentRed(double red, double green, double blue, double alpha) {
        return {red, green, blue, alpha};
    }
    static ChartColor colorWithGenericGray(double gray) { return {gray, gray, gray, 1}; }
    static ChartColor colorWithCGColor(const CGColor& c) { return {c.red, c.green, c.blue, c.alpha}; }
    static ChartColor blackColor() { return {0, 0, 0, 1}; }
    static ChartColor whiteColor() { return {1, 1, 1, 1}; }
    static ChartColor grayColor() { return {0.5, 0.5, 0.5, 1}; }
    static ChartColor darkGrayColor() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static ChartColor lightGrayColor() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static ChartColor clearColor() { return {0, 0, 0, 0}; }

    // Replaces the alpha rather than scaling it: 0.5 on a colour of alpha 0.5 gives 0.5, not 0.25.
    ChartColor colorWithAlphaComponent(double a) const { return {red, green, blue, a}; }
    CGColor cgColor() const { return {red, green, blue, alpha}; }

    friend bool operator==(const ChartColor&, const ChartColor&) = default;
};
