#pragma once

// The current drawing context of this thread, and image contexts: drawing into a bitmap
// that then becomes a UIImage. drawRect: runs with the view's context pushed as current.

#include "platform/graphics/CGContext.h"
#include "platform/ui/UIImage.h"

// A context over a transparent (or, when opaque, white) bitmap of size x scale pixels; a
// scale of 0 means the screen's. Becomes the current context until it is ended.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale);
void UIGraphicsBeginImageContext(CGSize size);
// The innermost current context of this thread, or nullptr.
CGContext* UIGraphicsGetCurrentContext();
// The image context's picture so far (nullptr when the current context is not an image
// context).
UIImagePtr UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();

void UIGraphicsPushContext(CGContext& context);
void UIGraphicsPopContext();

// Fills with the current context's fill colour.
void UIRectFill(CGRect rect);
