#pragma once

// A row of segments, each a title; a tap on an enabled segment selects it (a momentary
// control only flashes it) and sends the value-changed action. Segments are equally wide
// unless given a width; each can be enabled or disabled on its own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIControl.h"
#include "platform/ui/UILabel.h"

inline constexpr std::int64_t UISegmentedControlNoSegment = -1;

class UISegmentedControl : public UIControl {
public:
    explicit UISegmentedControl(std::vector<std::string> items = {});

    std::string className() const override { return "UISegmentedControl"; }

    std::int64_t numberOfSegments() const { return std::int64_t(segments_.size()); }
    // The index is clamped to the segments (the platform appends past the end).
    void insertSegmentWithTitle(const std::string& title, std::int64_t segment, bool animated = false);
    void removeSegmentAtIndex(std::int64_t segment, bool animated = false);
    void removeAllSegments();
    void setTitle(const std::string& title, std::int64_t segment);
    std::optional<std::string> titleForSegmentAtIndex(std::int64_t segment) const;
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
        std::string title;
        bool enabled = true;
        double width = 0;
        std::shared_ptr<UILabel> label;
    };
    void refreshLabels();

    std::vector<Segment> segments_;
    std::int64_t selected_ = UISegmentedControlNoSegment;
    std::int64_t flashed_ = UISegmentedControlNoSegment;
    bool momentary_ = false;
    CGPoint lastTouch_;
};
