/*
 * Shows one of two images inside a view's bounds. The setters store their value and ask for a
 * redraw; drawRect then picks the image, finds its rectangle and hands the drawing, with the tint
 * colour, to UIImage.
 */
#include "platform/ui/UIImageView.h"

#include <algorithm>

#include "platform/ui/UIGraphics.h"

UIImageView::UIImageView(CGRect frame) : UIView(frame) {
    setUserInteractionEnabled(false);
}

UIImageView::UIImageView(UIImagePtr image) : UIImageView(CGRectZero) {
    // Reads the size before the pointer is moved away below; a null image leaves the frame at
    // zero.
    if (image) setFrame({{0, 0}, image->size()});
    setImage(std::move(image));
}

void UIImageView::setImage(UIImagePtr image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

void UIImageView::setHighlightedImage(UIImagePtr image) {
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void UIImageView::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

CGSize UIImageView::sizeThatFits(CGSize) const { return image_ ? image_->size() : CGSizeZero; }

CGRect UIImageView::contentRect(CGSize s, CGRect b, UIViewContentMode mode) {
    // Guards the divisions below against an image without area.
    if (s.width <= 0 || s.height <= 0) return b;
    double sx = b.size.width / s.width, sy = b.size.height / s.height;
    auto centred = [&](double scale) {
        double w = s.width * scale, h = s.height * scale;
        return CGRectMake(b.origin.x + (b.size.width - w) / 2, b.origin.y + (b.size.height - h) / 2, w, h);
    };
    // These go negative when the image is larger than the bounds: 100 wide in 60 from origin 0
    // puts right at -40, so the left part is cut off.
    double left = b.origin.x, top = b.origin.y, right = CGRectGetMaxX(b) - s.width, bottom = CGRectGetMaxY(b) - s.height;
    double midX = b.origin.x + (b.size.width - s.width) / 2, midY = b.origin.y + (b.size.height - s.height) / 2;
    switch (mode) {
    case UIViewContentMode::ScaleToFill:
    case UIViewContentMode::Redraw: return b;
    // A 100 x 50 image in 200 x 200 has sx 2 and sy 4. Fit takes 2, giving 200 x 100 at y 50; fill
    // takes 4, giving 400 x 200 at x -100.
    case UIViewContentMode::ScaleAspectFit: return centred(std::min(sx, sy));
    case UIViewContentMode::ScaleAspectFill: return centred(std::max(sx, sy));
    case UIViewContentMode::Center: return {{midX, midY}, s};
    case UIViewContentMode::Top: return {{midX, top}, s};
    case UIViewContentMode::Bottom: return {{midX, bottom}, s};
    case UIViewContentMode::Left: return {{left, midY}, s};
    case UIViewContentMode::Right: return {{right, midY}, s};
    case UIViewContentMode::TopLeft: return {{left, top}, s};
    case UIViewContentMode::TopRight: return {{right, top}, s};
    case UIViewContentMode::BottomLeft: return {{left, bottom}, s};
    case UIViewContentMode::BottomRight: return {{right, bottom}, s};
    }
    return b;
}

void UIImageView::drawRect(CGRect) {
    // While highlighted without a highlighted image, the normal one stays in use.
    const UIImagePtr& image = highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!image || !context) return;
    CGRect target = image->isResizable() ? bounds() : contentRect(image->size(), bounds(), contentMode());
    context->saveGState();
    // Aspect fill and the unscaled modes can reach outside the bounds.
    context->clipToRect(bounds());
    image->drawInRect(*context, target, tintColor().cgColor());
    context->restoreGState();
}
