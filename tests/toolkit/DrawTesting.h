#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIView.h"

// The view drawn on its own, opaque, one pixel per point.
inline Bitmap draw(UIView& view) {
    UIGraphicsBeginImageContextWithOptions(view.bounds().size, true, 1);
    view.renderInContext(*UIGraphicsGetCurrentContext());
    UIImagePtr image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image->bitmap();
}
