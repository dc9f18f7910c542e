#pragma once

// Counts how deeply renderings nest on this thread (sections inside sections, partials
// including themselves), so that hostile templates end in an error instead of exhausting the
// stack.

#include "platform/foundation/NSError.h"

class MustacheRenderingDepth {
public:
    static constexpr int maximum = 256;

    MustacheRenderingDepth();
    ~MustacheRenderingDepth();
    MustacheRenderingDepth(const MustacheRenderingDepth&) = delete;
    MustacheRenderingDepth& operator=(const MustacheRenderingDepth&) = delete;

    // False past the maximum; the caller then fails with tooDeepError().
    bool allowed() const;
    static NSError tooDeepError();
};
