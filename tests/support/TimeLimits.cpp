/*
 * Reads the scale from the environment at first use and keeps it for the whole process.
 */
#include "tests/support/TimeLimits.h"

#include <cmath>
#include <cstdlib>

double timeOutScale() {
    static const double scale = [] {
        const char* text = std::getenv("STELVANE_TEST_TIMEOUT_SCALE");
        // atof gives 0 for text that is no number, which falls back to 1.
        const double factor = text ? std::atof(text) : 1;
        return factor > 0 ? factor : 1;
    }();
    return scale;
}

double scaledSeconds(double seconds) { return seconds * timeOutScale(); }

std::int64_t scaledWholeSeconds(std::int64_t seconds) { return std::int64_t(std::ceil(scaledSeconds(double(seconds)))); }
