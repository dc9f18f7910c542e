#pragma once

// Preconditions of the socket's own code ("Invalid logic" and the like). Correct use never
// breaks one: a debug build raises NSInternalInconsistencyException to show where; a release
// build carries on.

#include "platform/foundation/NSException.h"

#ifdef NDEBUG
#define ASYNC_SOCKET_CHECK(condition, description) ((void)0)
#else
#define ASYNC_SOCKET_CHECK(condition, description)                                              \
    do {                                                                                        \
        if (!(condition)) ::NSException::raise(NSInternalInconsistencyException, (description)); \
    } while (0)
#endif
