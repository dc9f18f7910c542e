#pragma once

#include <cstdint>

// Whether this program runs under AddressSanitizer or ThreadSanitizer. Asked at run time:
// test code is compiled without them in every tree, linked against instrumented libraries,
// so a test file's own macros cannot tell.
bool underSanitizer();

// The figure a test's memory bound is checked against. Plainly, the resident size. Under a
// sanitizer, whose shadow memory and freed blocks kept aside swell the resident size, the bytes
// its allocator has handed out and not had back: what the code under test still holds.
std::uint64_t memoryInUse();

// The bytes the allocator has handed out and not had back: under a sanitizer its own count,
// else the C library's, over every arena and mapped block (unlike the resident size, it does
// not hang on when the trim that returns pages happens to run).
std::uint64_t heapBytesInUse();
