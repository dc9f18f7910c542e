#pragma once

// An error raised as "STVException" (MessageHelper::throwIfError) where nothing above would
// catch it: a bridge call that failed in transport, a file the person asked to read or write.
// It is caught where it was raised and told by the exception's reason, the error's localized
// description ("Could not connect to the server."), so the screen stays usable; the debug log
// keeps the whole error. MessageHelper::ShowError, by contrast, shows the whole error.

#include <optional>

#include "platform/foundation/NSError.h"

// Nothing for nil.
void showRaisedError(const std::optional<NSError>& error);
