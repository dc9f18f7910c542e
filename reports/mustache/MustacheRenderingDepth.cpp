/*
 * Keeps one counter per thread, raised while a guard object lives and lowered by its destructor,
 * so early returns restore it too.
 */
#include "reports/mustache/MustacheRenderingDepth.h"

#include "reports/mustache/MustacheError.h"

namespace {
thread_local int depth = 0;
}

MustacheRenderingDepth::MustacheRenderingDepth() { ++depth; }
MustacheRenderingDepth::~MustacheRenderingDepth() { --depth; }

// The asking guard is already counted: depth 256 passes, 257 does not.
bool MustacheRenderingDepth::allowed() const { return depth <= maximum; }

NSError MustacheRenderingDepth::tooDeepError() {
    return mustacheError(MustacheErrorCodeRenderingError, "Rendering nested more than " + std::to_string(maximum) +
                                                              " levels deep (a partial that includes itself without end?)");
}
