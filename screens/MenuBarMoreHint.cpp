/*
 * Paints the sign in three layers: a gradient strip towards the entries, a solid block at the
 * bar's end, and a chevron on that block. The two sides are mirror images, and the trailing flag
 * swaps each coordinate that differs.
 */
#include "screens/MenuBarMoreHint.h"

#include "platform/graphics/CGGradient.h"
#include "platform/ui/UIGraphics.h"

namespace {

// The part of the sign that fades, on the side towards the shown entries.
constexpr double fadeWidth = 20;

}  // namespace

MenuBarMoreHint::MenuBarMoreHint(Side side, UIColor barColor, UIColor chevronColor)
    : side_(side), barColor_(barColor), chevronColor_(chevronColor) {}

void MenuBarMoreHint::drawRect(CGRect) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect b = bounds();
    const bool trailing = side_ == Side::Trailing;
    // At the width of 36, a trailing sign fades over 0 to 20 and is solid from 20 to 36; a leading
    // one is solid from 0 to 16 and fades from 16 to 36.
    const CGRect fade = CGRectMake(trailing ? 0 : b.size.width - fadeWidth, 0, fadeWidth, b.size.height);
    const CGRect solid = CGRectMake(trailing ? fadeWidth : 0, 0, b.size.width - fadeWidth, b.size.height);
    const CGPoint clearEnd{trailing ? CGRectGetMinX(fade) : CGRectGetMaxX(fade), 0};
    const CGPoint fullEnd{trailing ? CGRectGetMaxX(fade) : CGRectGetMinX(fade), 0};
    context->saveGState();
    context->clipToRect(fade);
    context->drawLinearGradient(*CGGradient::createWithColors({barColor_.colorWithAlphaComponent(0).cgColor(), barColor_.cgColor()}),
                                clearEnd, fullEnd);
    context->restoreGState();
    barColor_.fill(*context, solid);

    // A chevron in the middle of the solid part, pointing away from the shown entries.
    const double midX = CGRectGetMidX(solid), midY = CGRectGetMidY(solid), reach = 4, half = 7;
    // For the trailing sign midX is 28, so the tip lies at 30 and the arms start at 25; for the
    // leading one 8 gives 6 and 11.
    const double tipX = trailing ? midX + reach / 2 : midX - reach / 2, backX = trailing ? tipX - reach - 1 : tipX + reach + 1;
    context->saveGState();
    context->setStrokeColor(chevronColor_.cgColor());
    context->setLineWidth(2.5);
    context->setLineCap(CGLineCap::Round);
    context->beginPath();
    context->moveTo(backX, midY - half);
    context->lineTo(tipX, midY);
    context->lineTo(backX, midY + half);
    context->strokePath();
    context->restoreGState();
}
