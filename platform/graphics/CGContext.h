#pragma once

// A drawing context over cairo: the state stack, transforms, colours, paths, clipping, blend
// modes, transparency layers and pictures. Views draw into one; image contexts and the
// window's renderer make one over a Bitmap.

#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGGeometry.h"

typedef struct _cairo cairo_t;

// A colour as drawing sees it: straight RGBA components in 0...1.
struct CGColor {
    double red = 0, green = 0, blue = 0, alpha = 0;
    friend bool operator==(const CGColor&, const CGColor&) = default;
};

enum class CGBlendMode {
    Normal, Multiply, Screen, Overlay, Darken, Lighten, ColorDodge, ColorBurn, SoftLight, HardLight,
    Difference, Exclusion, Hue, Saturation, Color, Luminosity,
    Clear, Copy, SourceIn, SourceOut, SourceAtop, DestinationOver, DestinationIn, DestinationOut,
    DestinationAtop, XOR,
};

enum class CGLineCap { Butt, Round, Square };

class CGContext {
public:
    // Draws into the bitmap (which it keeps alive).
    explicit CGContext(const Bitmap& bitmap);
    // Draws through an existing cairo context (takes a reference).
    explicit CGContext(cairo_t* cairo);
    ~CGContext();
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;

    cairo_t* cairo() const { return cairo_; }

    void saveGState();
    void restoreGState();

    void translate(double tx, double ty);
    void scale(double sx, double sy);
    void rotate(double angle);
    void concat(const CGAffineTransform& transform);
    CGAffineTransform currentTransform() const;

    void setFillColor(const CGColor& color);
    void setStrokeColor(const CGColor& color);
    void setLineWidth(double width);
    void setLineCap(CGLineCap cap);
    void setLineDash(const double* lengths, int count, double phase = 0);
    void setBlendMode(CGBlendMode mode);
    // Multiplies every later paint's alpha, as the platform's context alpha does.
    void setAlpha(double alpha);
    double alpha() const { return state_->alpha; }

    void fillRect(CGRect rect);
    void strokeRect(CGRect rect);
    void clearRect(CGRect rect);
    void fillEllipseInRect(CGRect rect);
    void strokeEllipseInRect(CGRect rect);

    // Paths.
    void beginPath();
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y);
    // Angles in radians, clockwise on screen (y down).
    void addArc(double x, double y, double radius, double startAngle, double endAngle, bool counterclockwise = false);
    void addRect(CGRect rect);
    void addRoundedRect(CGRect rect, double radius);
    void closePath();
    void fillPath();
    void strokePath();
    // Intersects the clip with the current path (and clears the path).
    void clip();
    void clipToRect(CGRect rect);
    // Only where the mask is opaque stays drawable: its alpha channel scaled into rect.
    void clipToMask(CGRect rect, const Bitmap& mask);
    void endClipToMask();

    // The bitmap scaled into rect (upright; y down).
    void drawBitmap(const Bitmap& bitmap, CGRect rect);
    // A part of the bitmap (in its pixels) scaled into rect.
    void drawBitmap(const Bitmap& bitmap, CGRect source, CGRect rect);
    // The bitmap repeated from the origin of the user space over rect.
    // The gradient along the line from start to end, over the whole clip; beyond the ends
    // nothing is drawn unless the gradient is extended there (both ends extend together).
    void drawLinearGradient(const class CGGradient& gradient, CGPoint start, CGPoint end, bool extendBeyondEnds = false);
    void drawTiledBitmap(const Bitmap& bitmap, CGRect rect, double scale = 1);

    // Drawing between begin and end lands on the context as one picture with the given
    // alpha (group opacity).
    void beginTransparencyLayer(double alpha = 1);
    void endTransparencyLayer();

private:
    struct State {
        CGColor fill{0, 0, 0, 1};
        CGColor stroke{0, 0, 0, 1};
        double alpha = 1;
        CGBlendMode blend = CGBlendMode::Normal;
        std::shared_ptr<State> next;
    };
    void paintSource(const CGColor& color);
    void applyBlend();

    cairo_t* cairo_ = nullptr;
    Bitmap target_;
    std::shared_ptr<State> state_;
    std::vector<double> layerAlphas_;
    Bitmap pendingMask_;
    CGRect pendingMaskRect_;
    int maskDepth_ = 0;
};
