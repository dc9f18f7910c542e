#pragma once

// A row of segments, each a title or a picture; a tap on an enabled segment selects it (a
// momentary control only flashes it) and sends the value-changed action. Segments are equally
// wide unless given a width; each can be enabled or disabled on its own. A picture is drawn in
// the colour of a title in its place (white on the selected segment) unless it asks to be
// drawn as it is (UIImageRenderingMode::AlwaysOriginal).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"

inline constexpr std::int64_t UISegmentedControlNoSegment = -1;

// The platform's values. The style is kept as set: every style draws the same flat control.
enum class UISegmentedControlStyle : std::int64_t { Plain = 0, Bordered = 1, Bar = 2, Bezeled = 3 };

class UISegmentedControl;
using UISegmentedControlPtr = std::shared_ptr<UISegmentedControl>;

class UISegmentedControl : public UIControl {
public:
    explicit UISegmentedControl(std::vector<std::string> items = {});
    // initWithItems: a segment per item, a picture for a UIImage, a title for a string, the
    // description of anything else.
    static UISegmentedControlPtr initWithItems(const Array& items);

    std::string className() const override { return "UISegmentedControl"; }

    std::int64_t numberOfSegments() const { return std::int64_t(segments_.size()); }
    // The index is clamped to the segments (the platform appends past the end).
    void insertSegmentWithTitle(const std::string& title, std::int64_t segment, bool animated = false);
    void removeSegmentAtIndex(std::int64_t segment, bool animated = false);
    void removeAllSegments();
    void insertSegmentWithImage(const UIImagePtr& image, std::int64_t segment, bool animated = false);
    // A segment shows a title or a picture: setting one takes the other away.
    void setTitle(const std::string& title, std::int64_t segment);
    std::optional<std::string> titleForSegmentAtIndex(std::int64_t segment) const;
    void setImage(const UIImagePtr& image, std::int64_t segment);
    UIImagePtr imageForSegmentAtIndex(std::int64_t segment) const;
    UISegmentedControlStyle segmentedControlStyle() const { return style_; }
    void setSegmentedControlStyle(UISegmentedControlStyle style) { style_ = style; }
    using UIControl::setEnabled;
    void setEnabled(bool enabled, std::int64_t segment);
    bool isEnabledForSegmentAtIndex(std::int64_t segment) const;
    // 0 shares the room equally with the other segments of width 0.
    void setWidth(double width, std::int64_t segment);
    double widthForSegmentAtIndex(std::int64_t segment) const;

    // UISegmentedControlNoSegment when none is selected; by code, no action is sent.
    std::int64_t selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(std::int64_t segment);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool momentary) { momentary_ = momentary; }

    // The segment under a point of the control, or UISegmentedControlNoSegment.
    std::int64_t segmentAtPoint(CGPoint point) const;
    CGRect rectForSegmentAtIndex(std::int64_t segment) const;

    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void tintColorDidChange() override;

protected:
    void didTapInside() override;

private:
    struct Segment {
        std::optional<std::string> title;
        UIImagePtr image;
        bool enabled = true;
        double width = 0;
        std::shared_ptr<UILabel> label;
    };
    void refreshLabels();
    void insertSegment(Segment segment, std::int64_t at);
    // Where the segment's picture goes: its size in points, shrunk to fit, centred.
    CGRect imageRectForSegment(std::int64_t segment) const;
    // The colour of the segment's title or template picture.
    UIColor contentColor(std::int64_t segment);

    std::vector<Segment> segments_;
    std::int64_t selected_ = UISegmentedControlNoSegment;
    std::int64_t flashed_ = UISegmentedControlNoSegment;
    bool momentary_ = false;
    UISegmentedControlStyle style_ = UISegmentedControlStyle::Plain;
    CGPoint lastTouch_;
};
