/*
 * Looks a key up in the standard user defaults on each call and keeps no copy, so a changed
 * setting shows at the next read.
 */
#include "foundation/Settings.h"

#include "platform/foundation/NSUserDefaults.h"

std::optional<std::string> Settings::GetSettings(std::string_view key) {
    return NSUserDefaults::standardUserDefaults().stringForKey(key);
}
