/*
 * Stacks up to three views in a cell and keeps their visibility in step with its state. The
 * content view exists from construction, while either background may be absent. The setters for
 * backgrounds, selection and highlight end in updateBackgrounds, which is where the selected
 * background is shown or hidden.
 */
#include "platform/ui/UICollectionViewCell.h"

UICollectionViewCell::UICollectionViewCell(CGRect frame) : UICollectionReusableView(frame) {
    contentView_ = std::make_shared<UIView>(bounds());
    contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    contentView_->setOpaque(false);
    addSubview(contentView_);
}

void UICollectionViewCell::setBackgroundView(UIViewPtr view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        backgroundView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        // Index 0 puts it beneath the content and any selected background already there.
        insertSubview(backgroundView_, 0);
    }
    updateBackgrounds();
}

void UICollectionViewCell::setSelectedBackgroundView(UIViewPtr view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    if (selectedBackgroundView_) {
        selectedBackgroundView_->setFrame(bounds());
        selectedBackgroundView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        // Above the plain background, below the content.
        if (backgroundView_) insertSubviewAbove(selectedBackgroundView_, backgroundView_.get());
        else insertSubview(selectedBackgroundView_, 0);
    }
    // A view arriving while the cell is neither selected nor highlighted must start out hidden.
    updateBackgrounds();
}

void UICollectionViewCell::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    updateBackgrounds();
}

void UICollectionViewCell::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    updateBackgrounds();
}

// Either flag alone shows the view, so ending a highlight on a selected cell leaves it visible.
void UICollectionViewCell::updateBackgrounds() {
    if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

// Goes through the virtual setters, so a subclass's overrides run too.
void UICollectionViewCell::prepareForReuse() {
    setSelected(false);
    setHighlighted(false);
}

void UICollectionViewCell::layoutSubviews() {
    contentView_->setFrame(bounds());
    if (backgroundView_) backgroundView_->setFrame(bounds());
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(bounds());
}
