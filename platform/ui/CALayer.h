#pragma once

// The backing layer of a view: border, corner radius, clipping, shadow, opacity, an affine
// transform, sublayers and custom drawing. A layer subclass draws in drawInContext; the
// view's own content (background, drawRect:, subviews) is drawn between the layer's
// content and its border.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UIColor.h"

class CALayer;
class UIView;
using CALayerPtr = std::shared_ptr<CALayer>;

class CALayer : public Object {
public:
    CALayer() = default;

    std::string className() const override { return "CALayer"; }

    // The layer a view gets when its class does not choose one; the toolkit registers its
    // bordered layer here at start-up.
    using Factory = std::function<CALayerPtr()>;
    static void setDefaultLayerFactory(Factory factory);
    static CALayerPtr makeDefaultLayer();

    // A sublayer's frame in its superlayer; the view's own layer follows the view.
    CGRect frame() const { return frame_; }
    void setFrame(CGRect frame);
    CGRect bounds() const { return {{0, 0}, frame_.size}; }

    std::optional<UIColor> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<UIColor> color);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    std::optional<UIColor> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<UIColor> color);
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);

    std::optional<UIColor> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<UIColor> color);
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double opacity);
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize offset);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius);

    const CGAffineTransform& affineTransform() const { return transform_; }
    void setAffineTransform(const CGAffineTransform& transform);

    const std::vector<CALayerPtr>& sublayers() const { return sublayers_; }
    void addSublayer(CALayerPtr layer);
    void insertSublayer(CALayerPtr layer, std::size_t index);
    void removeFromSuperlayer();
    CALayer* superlayer() const { return superlayer_; }

    // The view this layer backs, when it backs one.
    UIView* delegateView() const { return view_; }

    void setNeedsDisplay();

    // Custom content, in the layer's bounds; nothing by default.
    virtual void drawInContext(CGContext& context) {}
    // Drawn after the view's subviews, under the border: a bordered layer draws its edges
    // here so they stay on top of the content.
    virtual void drawOverlayInContext(CGContext& context) {}

    // The whole layer over rect: shadow, background, custom content, `content` (the view's
    // own drawing and subviews), sublayers, overlay and border. The view passes the
    // background it shows at the moment (animations draw an in-between colour).
    void render(CGContext& context, CGRect rect, const std::optional<UIColor>& background,
                const std::function<void(CGContext&)>& content);
    // A sublayer on its own.
    void render(CGContext& context);

private:
    friend class UIView;
    void changed();
    void renderShadow(CGContext& context, CGRect rect, bool hasBackground);

    CGRect frame_;
    std::optional<UIColor> borderColor_;
    double borderWidth_ = 0;
    double cornerRadius_ = 0;
    bool masksToBounds_ = false;
    std::optional<UIColor> backgroundColor_;
    double opacity_ = 1;
    bool hidden_ = false;
    std::optional<UIColor> shadowColor_;
    double shadowOpacity_ = 0;
    CGSize shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    CGAffineTransform transform_;
    std::vector<CALayerPtr> sublayers_;
    CALayer* superlayer_ = nullptr;
    UIView* view_ = nullptr;
};
