#pragma once

// The keyboard's will-show and will-hide notifications as the form screens read them, and
// following them: the form controller and the multi-line editor both make room for the keys.

#include <memory>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIKeyboard.h"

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
