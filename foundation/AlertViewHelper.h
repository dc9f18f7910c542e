#pragma once

// The Cancel/OK confirmation the modules put up before an action that changes a server; the
// tag lets one delegate tell several confirmations apart.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/UIAlertView.h"

class AlertViewHelper {
public:
    AlertViewHelper() = delete;

    // Shown at once: the localized "Cancel" (index 0) and "Ok" (index 1), the tag set. The
    // delegate hears the chosen index (OK is 1).
    static UIAlertViewPtr showAlertWithTitle(const std::string& title, const std::string& message,
                                             std::weak_ptr<UIAlertViewDelegate> delegate, std::int64_t tag);
};
