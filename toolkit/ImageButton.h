#pragma once

// A toolbar item showing a named icon tinted with the look's button colour; the action runs
// when its button is tapped.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"

class ImageButton;
using ImageButtonPtr = std::shared_ptr<ImageButton>;

class ImageButton : public UIBarButtonItem {
public:
    ImageButton() = default;
    // The item and its button carry the tag.
    static ImageButtonPtr initWithColorImage(const std::string& imageName, std::function<void(UIControl&)> action, std::int64_t tag);

    UIButtonPtr button() const { return button_; }
    void setButton(UIButtonPtr button) { button_ = std::move(button); }
    // Free text for the caller.
    const std::string& stringTag() const { return stringTag_; }
    void setStringTag(std::string tag) { stringTag_ = std::move(tag); }
    // It stands in the navigation bar rather than in the bottom toolbar.
    bool topbar() const { return topbar_; }
    void setTopbar(bool topbar) { topbar_ = topbar; }

private:
    UIButtonPtr button_;
    std::string stringTag_;
    bool topbar_ = false;
};
