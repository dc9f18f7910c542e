#pragma once

// How much the cloud document store logs: every line of note always, the step-by-step ones only
// while verbose logging is on. A value the store's parts share on the main queue; work they
// hand to another queue takes a copy, so the switch is read only where it is set.

#include <string>

#include "platform/foundation/ErrorLog.h"

struct CloudStoreLog {
    bool verbose = false;

    // A step-by-step line, logged while verbose logging is on.
    void detail(const std::string& line) const {
        if (verbose) logLine(line);
    }
};
