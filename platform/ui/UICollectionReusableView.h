#pragma once

// A view a collection view reuses: cells and supplementary views (headers, footers). The
// collection view hands out one it set aside before making a new one; prepareForReuse is
// the moment to clear what the last item left behind. Subviews are kept across reuse.

#include <memory>
#include <string>

#include "platform/ui/UICollectionViewLayoutAttributes.h"
#include "platform/ui/UIView.h"

class UICollectionReusableView;
using UICollectionReusableViewPtr = std::shared_ptr<UICollectionReusableView>;

class UICollectionReusableView : public UIView {
public:
    explicit UICollectionReusableView(CGRect frame = CGRectZero) : UIView(frame) {}

    std::string className() const override { return "UICollectionReusableView"; }

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    virtual void prepareForReuse() {}
    // Frame, transform, alpha and hidden from the layout; subclasses read what else they need.
    virtual void applyLayoutAttributes(const UICollectionViewLayoutAttributes& attributes);

private:
    friend class UICollectionView;
    template <class> friend class ReusePool;
    std::string reuseIdentifier_;
};
