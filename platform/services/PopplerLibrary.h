#pragma once

// poppler, opened the first time a PDF is previewed: the program is linked without it, and
// PopplerLibrary.cpp defines the poppler functions the previewer calls as stubs that call
// through to it (see LazyLibrary.h).

#include "platform/foundation/LazyLibrary.h"

LazyLibrary& popplerLibrary();
