#pragma once

// A wheel set that can also lay fixed labels over its columns (a unit name beside its
// digits), sized by the longest text each label will show; a label's text changes with a
// short fade.
//
// Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/ui/UIPickerView.h"

class DistancePickerView : public UIPickerView {
public:
    static constexpr double kLabelFontSize = 20;
    static constexpr double kFadeDuration = 0.75;

    explicit DistancePickerView(CGRect frame = CGRectMake(0, 0, 320, 216));

    std::string className() const override { return "DistancePickerView"; }

    // The fixed label of a component, and the longest text it will show (the text itself
    // when none is given).
    void addLabel(std::string text, std::int64_t component, std::optional<std::string> longestString = std::nullopt);
    // Replaces a label's text with a fade, keeping its size.
    void updateLabel(std::string text, std::int64_t component);
    // Component to label text.
    const std::map<std::int64_t, std::string>& labels() const { return labels_; }

    // Places the labels once the wheel is in a window.
    void didMoveToWindow() override;

private:
    std::map<std::int64_t, std::string> labels_;
    std::map<std::int64_t, std::string> longestStrings_;
};
