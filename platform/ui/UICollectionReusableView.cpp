/*
 * Puts a layout's placement onto a reused view, writing size, centre, transform and alpha only
 * where they differ.
 */
#include "platform/ui/UICollectionReusableView.h"

void UICollectionReusableView::applyLayoutAttributes(const UICollectionViewLayoutAttributes& attributes) {
    // The size and centre go in untransformed, as the layout gives them.
    CGAffineTransform t = attributes.transform();
    if (!CGAffineTransformIsIdentity(transform())) setTransform(CGAffineTransformIdentity);
    CGSize size = attributes.size();
    // The bounds origin is kept, since the layout's attributes supply just the size here.
    if (bounds().size != size) setBounds({bounds().origin, size});
    if (center() != attributes.center()) setCenter(attributes.center());
    if (transform() != t) setTransform(t);
    if (alpha() != attributes.alpha()) setAlpha(attributes.alpha());
    setHidden(attributes.isHidden());
}
