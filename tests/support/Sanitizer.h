#pragma once

// Whether this program runs under AddressSanitizer or ThreadSanitizer. Asked at run time:
// the sanitizer tree links test code compiled once, without them, against instrumented
// libraries, so a test file's own macros cannot tell.
bool underSanitizer();
