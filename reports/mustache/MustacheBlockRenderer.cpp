/*
 * Builds a renderer around a callback and raises at construction when the callback is empty.
 */
#include "reports/mustache/MustacheBlockRenderer.h"

#include "platform/foundation/NSException.h"

MustacheBlockRenderer::MustacheBlockRenderer(Mustache::RenderingBlock block) : block_(std::move(block)) {
    if (!block_) NSException::raise(NSInvalidArgumentException, "Can't build a rendering object with a nil block.");
}
