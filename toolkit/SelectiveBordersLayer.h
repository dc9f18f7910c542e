#pragma once

// A backing layer that strokes borders on a chosen subset of its four edges (flags: 1 left,
// 2 right, 4 top, 8 bottom), in one colour and one width. It is the default layer of every
// view; until the flag is first set it owns no shape layer and draws nothing.

#include <memory>
#include <vector>

#include "platform/ui/CALayer.h"

// The stroked lines of the borders, kept as a sublayer above the others.
class BorderShapeLayer : public CALayer {
public:
    struct Line {
        CGPoint from;
        CGPoint to;
        friend bool operator==(const Line&, const Line&) = default;
    };
    std::string className() const override { return "BorderShapeLayer"; }

    const std::vector<Line>& path() const { return path_; }
    void setPath(std::vector<Line> path);
    UIColor strokeColor() const { return strokeColor_; }
    void setStrokeColor(const UIColor& color);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);
    double zPosition() const { return zPosition_; }
    void setZPosition(double z) { zPosition_ = z; }

    void drawInContext(CGContext& context) override;

private:
    std::vector<Line> path_;
    UIColor strokeColor_ = UIColor::blackColor();
    double lineWidth_ = 0;
    double zPosition_ = 0;
};

class SelectiveBordersLayer : public CALayer {
public:
    SelectiveBordersLayer() = default;
    // Border settings of the other layer are not copied.
    explicit SelectiveBordersLayer(const CALayer& layer) {}

    std::string className() const override { return "SelectiveBordersLayer"; }

    unsigned selectiveBorderFlag() const { return selectiveBorderFlag_; }
    void setSelectiveBorderFlag(unsigned flag);
    UIColor selectiveBordersColor() const { return selectiveBordersColor_; }
    void setSelectiveBordersColor(const UIColor& color);
    double selectiveBordersWidth() const { return selectiveBordersWidth_; }
    void setSelectiveBordersWidth(double width);
    void setCornerRadius(double radius);

    // Rebuilds the lines for the current bounds and keeps them above the other sublayers.
    void layoutSublayers();
    void reloadBorders();
    BorderShapeLayer* borderLayer() const { return borderLayer_.get(); }

    // Layout happens as the layer is drawn, so borders follow size changes.
    void drawInContext(CGContext& context) override;

protected:
    virtual void roundCornersIfNeeded() {}

private:
    double selectiveBordersWidth_ = 0;
    UIColor selectiveBordersColor_ = UIColor::blackColor();
    unsigned selectiveBorderFlag_ = 15;
    std::shared_ptr<BorderShapeLayer> borderLayer_;
};
