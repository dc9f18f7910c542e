#pragma once

// The keyboard's will-show and will-hide notifications as the form screens read them, and
// following them: the form controller, the multi-line editor and the file viewer's page make
// room for the keys.

#include <memory>
#include <optional>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewAnimation.h"

struct FormKeyboardChange {
    bool showing = false;
    double duration = 0;
    // In window coordinates.
    CGRect endFrame;

    static FormKeyboardChange from(const NSNotification& notification) {
        return {notification.name == UIKeyboardWillShowNotification,
                notification.userInfo.get(UIKeyboardAnimationDurationUserInfoKey).doubleValue(),
                CGRectFromString(notification.userInfo.get(UIKeyboardFrameEndUserInfoKey).stringValue())};
    }
};

// Starts (or stops) sending the owner's handler both notifications; the owner is held weakly.
// Started again, it is sent each notification once still.
template <class Owner>
void followKeyboard(const std::shared_ptr<Owner>& owner, bool follow, void (Owner::*handler)(const NSNotification&)) {
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    for (const char* name : {UIKeyboardWillShowNotification, UIKeyboardWillHideNotification}) {
        center.removeObserver(owner.get(), name, nullptr);
        if (follow) center.addObserver<Owner>(owner, name, nullptr, [handler](Owner& o, const NSNotification& n) { (o.*handler)(n); });
    }
}

// The scroll view makes room for the keys where they go, in step with them: each time they
// move (a turn, another field's keys) as when they first come, and gives all their room back
// when they go, wherever their end frame lies.
inline void makeRoomForKeys(const std::shared_ptr<UIScrollView>& view, const FormKeyboardChange& change) {
    std::weak_ptr<UIScrollView> weak = view;
    const std::optional<CGRect> keys = change.showing ? std::optional<CGRect>(change.endFrame) : std::nullopt;
    UIView::animateWithDuration(change.duration, 0, UIViewAnimationOptionCurveEaseInOut, [weak, keys] {
        if (auto shown = weak.lock()) shown->setKeysFrame(keys);
    });
}
