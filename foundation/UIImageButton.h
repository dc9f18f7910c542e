#pragma once

// A button showing a named icon as a silhouette in the theme's button colour, with a slot
// for whatever the creator wants to attach (the tab a close button closes, say).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/UIButton.h"

class UIImageButton;
using UIImageButtonPtr = std::shared_ptr<UIImageButton>;

class UIImageButton : public UIButton {
public:
    explicit UIImageButton(CGRect frame = CGRectZero) : UIButton(frame) {}
    // The icon (the bundle image `image`) tinted with the current theme's buttonTitleColor for
    // the normal state; the action runs on touch-up-inside with the button as sender (hold the
    // target weakly in it).
    static UIImageButtonPtr initWithColorImage(const std::string& image, UIControl::Action action, std::int64_t tag,
                                               CGRect frame);

    std::string className() const override { return "UIImageButton"; }

    const Value& extraData() const { return extraData_; }
    void setExtraData(Value extraData) { extraData_ = std::move(extraData); }

private:
    Value extraData_;
};
