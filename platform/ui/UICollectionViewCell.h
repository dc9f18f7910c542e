#pragma once

// A cell of a collection view: a content view for what the item shows, an optional
// background view and one shown behind the content while selected or highlighted.

#include <memory>

#include "platform/ui/UICollectionReusableView.h"

class UICollectionViewCell;
using UICollectionViewCellPtr = std::shared_ptr<UICollectionViewCell>;

class UICollectionViewCell : public UICollectionReusableView {
public:
    explicit UICollectionViewCell(CGRect frame = CGRectZero);

    std::string className() const override { return "UICollectionViewCell"; }

    UIView* contentView() const { return contentView_.get(); }
    const UIViewPtr& backgroundView() const { return backgroundView_; }
    void setBackgroundView(UIViewPtr view);
    const UIViewPtr& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(UIViewPtr view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    void updateBackgrounds();

    UIViewPtr contentView_;
    UIViewPtr backgroundView_;
    UIViewPtr selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};
