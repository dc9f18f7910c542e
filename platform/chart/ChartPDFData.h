#pragma once

// PDF bytes of one page of a size (in points) with what a drawing puts on it.

#include <functional>

#include "platform/foundation/Value.h"
#include "platform/graphics/CGContext.h"

class ChartPDFData {
public:
    static Bytes dataWithDrawing(CGSize size, const std::function<void(CGContext&)>& drawing);
};
