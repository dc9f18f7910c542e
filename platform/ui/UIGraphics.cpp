/*
 * Keeps a per-thread stack of drawing contexts whose last entry is the current one. An image
 * context owns its bitmap and CGContext, while a pushed context is only pointed to and must
 * outlive its entry. The owned pointer also tells the two kinds apart: End removes only an image
 * entry and Pop only a pushed one, so a mismatched call leaves the stack as it was.
 */
#include "platform/ui/UIGraphics.h"

#include <cmath>
#include <memory>
#include <vector>

#include "platform/ui/UIScreen.h"

namespace {

struct ContextEntry {
    CGContext* context = nullptr;
    // Set for image contexts, which own their context.
    std::unique_ptr<CGContext> owned;
    Bitmap bitmap;
    double scale = 1;
};

thread_local std::vector<ContextEntry> stack;

}  // namespace

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale) {
    if (scale <= 0) scale = UIScreen::mainScreen().scale();
    ContextEntry entry;
    entry.scale = scale;
    // Rounds up so a partial pixel is kept: 10.2 points at scale 2 is 20.4, which gives 21 pixels.
    entry.bitmap = Bitmap(int(std::ceil(size.width * scale)), int(std::ceil(size.height * scale)));
    entry.owned = std::make_unique<CGContext>(entry.bitmap);
    entry.context = entry.owned.get();
    if (opaque) {
        entry.context->setFillColor({1, 1, 1, 1});
        entry.context->fillRect(CGRectMake(0, 0, entry.bitmap.width(), entry.bitmap.height()));
        entry.context->setFillColor({0, 0, 0, 1});
    }
    // Comes after the opaque fill, which is measured in pixels; from here on callers draw in
    // points.
    entry.context->scale(scale, scale);
    stack.push_back(std::move(entry));
}

void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, false, 1); }

CGContext* UIGraphicsGetCurrentContext() { return stack.empty() ? nullptr : stack.back().context; }

UIImagePtr UIGraphicsGetImageFromCurrentImageContext() {
    if (stack.empty() || !stack.back().owned) return nullptr;
    return std::make_shared<UIImage>(stack.back().bitmap.copy(), stack.back().scale);
}

void UIGraphicsEndImageContext() {
    if (!stack.empty() && stack.back().owned) stack.pop_back();
}

void UIGraphicsPushContext(CGContext& context) {
    ContextEntry entry;
    entry.context = &context;
    stack.push_back(std::move(entry));
}

void UIGraphicsPopContext() {
    if (!stack.empty() && !stack.back().owned) stack.pop_back();
}

void UIRectFill(CGRect rect) {
    if (CGContext* context = UIGraphicsGetCurrentContext()) context->fillRect(rect);
}
