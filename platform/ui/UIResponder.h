#pragma once

// The responder chain: touches, first responder and typed text.

#include <memory>
#include <set>
#include <string>

#include "platform/foundation/Object.h"

class UITouch;
class UIEvent;
class UIView;
class UIResponder;
using UIResponderPtr = std::shared_ptr<UIResponder>;

class UIResponder : public Object {
public:
    // The next responder (a view's controller or superview, a controller's view's superview).
    virtual UIResponder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    // Makes this the window's first responder; false when it cannot be one or has no window.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    // Keyboard input for a responder that takes text.
    virtual bool acceptsText() const { return false; }
    virtual void insertText(const std::string& text) {}
    virtual void deleteBackward() {}
    // What comes up for the first responder instead of the keyboard, and the bar above it.
    virtual std::shared_ptr<UIView> inputView() const { return nullptr; }
    virtual std::shared_ptr<UIView> inputAccessoryView() const { return nullptr; }

    // Default: passed on to the next responder.
    virtual void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event);
};
