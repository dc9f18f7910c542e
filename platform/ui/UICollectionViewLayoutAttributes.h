#pragma once

// Where a layout puts one element of a collection view: a cell, a supplementary view (a
// section header or footer, by kind) or a decoration, with its frame, transform, alpha,
// z index (higher draws on top and takes touches first) and whether it is hidden.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/ui/NSIndexPath.h"

class UICollectionViewLayoutAttributes;
using UICollectionViewLayoutAttributesPtr = std::shared_ptr<UICollectionViewLayoutAttributes>;

enum class UICollectionElementCategory { Cell, SupplementaryView, DecorationView };

inline constexpr const char* UICollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline constexpr const char* UICollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

class UICollectionViewLayoutAttributes : public Object {
public:
    static UICollectionViewLayoutAttributesPtr layoutAttributesForCellWithIndexPath(const NSIndexPath& indexPath);
    static UICollectionViewLayoutAttributesPtr layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                                         const NSIndexPath& indexPath);

    std::string className() const override { return "UICollectionViewLayoutAttributes"; }
    // A copy a layout may change without touching the one it keeps.
    virtual UICollectionViewLayoutAttributesPtr copy() const;

    const NSIndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(const NSIndexPath& indexPath) { indexPath_ = indexPath; }
    UICollectionElementCategory representedElementCategory() const { return category_; }
    // The kind of a supplementary view; empty for a cell.
    const std::string& representedElementKind() const { return kind_; }

    CGRect frame() const;
    void setFrame(CGRect frame);
    CGPoint center() const { return center_; }
    void setCenter(CGPoint center) { center_ = center; }
    CGSize size() const { return size_; }
    void setSize(CGSize size) { size_ = size; }
    const CGAffineTransform& transform() const { return transform_; }
    void setTransform(const CGAffineTransform& transform) { transform_ = transform; }
    double alpha() const { return alpha_; }
    void setAlpha(double alpha) { alpha_ = alpha; }
    std::int64_t zIndex() const { return zIndex_; }
    void setZIndex(std::int64_t zIndex) { zIndex_ = zIndex; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

    bool isEqual(const Object& other) const override;

protected:
    UICollectionViewLayoutAttributes() = default;

private:
    NSIndexPath indexPath_;
    UICollectionElementCategory category_ = UICollectionElementCategory::Cell;
    std::string kind_;
    CGPoint center_;
    CGSize size_;
    CGAffineTransform transform_;
    double alpha_ = 1;
    std::int64_t zIndex_ = 0;
    bool hidden_ = false;
};
