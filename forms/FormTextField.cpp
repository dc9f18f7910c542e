/*
 * Draws the field's text joined with its prefix and suffix while it is not being edited. The
 * joined string exists only for drawing, so text() stays free of both.
 */
#include "forms/FormTextField.h"

#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIGraphics.h"

void FormTextField::drawRect(CGRect rect) {
    if ((prefix_.empty() && suffix_.empty()) || isEditing()) {
        UITextField::drawRect(rect);
        return;
    }
    CGContext* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    const CGRect box = textRectForBounds(bounds());
    TextStyle style;
    style.font = font().description();
    style.color = textColor().cgColor();
    style.alignment = textAlignmentFor(textAlignment());
    style.lineBreak = LineBreakMode::TruncateTail;
    // The two halves reduce to centring the line: a box 30 high, size 17 and line height 21 give
    // 6.5 - 2 = 4.5 above the line.
    const double size = font().pointSize();
    const double lineHeight = TextLayout::lineHeight(style.font);
    TextLayout::draw(*c, prefix_ + text() + suffix_,
                     CGRectMake(box.origin.x, box.origin.y + (box.size.height - size) / 2 - (lineHeight - size) / 2,
                                box.size.width, lineHeight),
                     style);
}
