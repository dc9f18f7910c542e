#include "foundation/RaisedError.h"

#include "foundation/DebugHelper.h"
#include "foundation/MessageHelper.h"
#include "platform/foundation/NSException.h"

void showRaisedError(const std::optional<NSError>& error) {
    try {
        MessageHelper::throwIfError(error);
    } catch (const NSException& raised) {
        // The debug log keeps the whole error (the failing address, the system's reason); the
        // person reads the exception's reason.
        DebugHelper::singleton().logError(error, false);
        MessageHelper::ShowMessage(raised.reason(), true);
    }
}
