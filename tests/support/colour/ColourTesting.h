#pragma once

// Small helpers shared by the colour tests.

#include <memory>
#include <string>

#include "platform/foundation/NSException.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"

// The reason of the NSException the call raises, or "" when it raises none.
template <class Call>
std::string raisedReason(Call&& call) {
    try {
        call();
    } catch (const NSException& e) {
        return e.reason();
    }
    return "";
}

inline UIColor rgb(double r, double g, double b, double a = 1) { return UIColor::colorWithRed(r, g, b, a); }

inline UIColor patternColour() { return UIColor::colorWithPatternImage(std::make_shared<UIImage>(Bitmap(2, 2))); }
