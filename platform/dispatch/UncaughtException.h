#pragma once

// What happens to an exception that escapes user code called by a queue, a timer, a source
// handler or a run-loop block. An NSException goes to the installed handler as it is; any
// other std::exception becomes an NSException named NSGenericException with what() as its
// reason. The handler runs on the thread where the exception escaped; when it returns, the
// queue or loop carries on with its next piece of work. With no handler installed, or when
// the handler itself throws, the process ends through std::terminate.

#include <functional>

#include "platform/foundation/NSException.h"

using NSUncaughtExceptionHandler = std::function<void(const NSException&)>;

void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler handler);
NSUncaughtExceptionHandler NSGetUncaughtExceptionHandler();

// Calls user code at a callout boundary: whatever escapes it is handled as above.
void performCallout(const std::function<void()>& block) noexcept;
