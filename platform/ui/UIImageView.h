#pragma once

// Shows an image as its content mode says (scaled to fill by default); a template image
// takes the tint colour. Does not take touches unless told to.

#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"

class UIImageView : public UIView {
public:
    explicit UIImageView(CGRect frame = CGRectZero);
    // Sized to the image.
    explicit UIImageView(UIImagePtr image);

    std::string className() const override { return "UIImageView"; }

    const UIImagePtr& image() const { return image_; }
    void setImage(UIImagePtr image);
    const UIImagePtr& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(UIImagePtr image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;

    // Where an image of the size goes in bounds under a content mode.
    static CGRect contentRect(CGSize imageSize, CGRect bounds, UIViewContentMode mode);

private:
    UIImagePtr image_;
    UIImagePtr highlightedImage_;
    bool highlighted_ = false;
};
