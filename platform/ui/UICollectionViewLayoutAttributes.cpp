/*
 * Creates, copies and compares the placement of one element. Position is stored as a centre and a
 * size, and the frame is derived from the two, so changing the size alone grows the element around
 * its centre.
 */
#include "platform/ui/UICollectionViewLayoutAttributes.h"

UICollectionViewLayoutAttributesPtr UICollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath(
    const NSIndexPath& indexPath) {
    // The constructor is protected, which std::make_shared could not reach.
    UICollectionViewLayoutAttributesPtr attributes(new UICollectionViewLayoutAttributes);
    attributes->indexPath_ = indexPath;
    return attributes;
}

UICollectionViewLayoutAttributesPtr UICollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKind(
    const std::string& kind, const NSIndexPath& indexPath) {
    UICollectionViewLayoutAttributesPtr attributes(new UICollectionViewLayoutAttributes);
    attributes->indexPath_ = indexPath;
    attributes->category_ = UICollectionElementCategory::SupplementaryView;
    attributes->kind_ = kind;
    return attributes;
}

// A subclass with fields of its own has to override this, or its copies lose them.
UICollectionViewLayoutAttributesPtr UICollectionViewLayoutAttributes::copy() const {
    return UICollectionViewLayoutAttributesPtr(new UICollectionViewLayoutAttributes(*this));
}

// The transform is not applied here.
CGRect UICollectionViewLayoutAttributes::frame() const {
    return {{center_.x - size_.width / 2, center_.y - size_.height / 2}, size_};
}

void UICollectionViewLayoutAttributes::setFrame(CGRect frame) {
    // Turns negative sizes round first: x 100 with width -40 becomes x 60 with width 40, centre
    // 80.
    frame = CGRectStandardize(frame);
    size_ = frame.size;
    center_ = {CGRectGetMidX(frame), CGRectGetMidY(frame)};
}

bool UICollectionViewLayoutAttributes::isEqual(const Object& other) const {
    auto o = dynamic_cast<const UICollectionViewLayoutAttributes*>(&other);
    return o && o->indexPath_ == indexPath_ && o->category_ == category_ && o->kind_ == kind_ && o->center_ == center_ &&
           o->size_ == size_ && o->transform_ == transform_ && o->alpha_ == alpha_ && o->zIndex_ == zIndex_ &&
           o->hidden_ == hidden_;
}
