/*
 * Moves first-responder status between views and hands touches up the chain. The window holds the
 * pointer to the current first responder, and the checks here compare against it. That responder
 * must agree to resign before another takes over.
 */
#include "platform/ui/UIResponder.h"

#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

namespace {

// Null for a responder that is not a view, which therefore cannot take the status here.
UIWindow* windowOf(const UIResponder* responder) {
    if (auto view = dynamic_cast<const UIView*>(responder)) return view->window();
    return nullptr;
}

}  // namespace

bool UIResponder::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    UIWindow* window = windowOf(this);
    if (!window) return false;
    if (window->firstResponder() == this) return true;
    if (UIResponder* current = window->firstResponder()) {
        // Passing from one field to the next keeps the keyboard up.
        window->setKeyboardHeld(true);
        // An override may refuse; the hold is lifted before the answer is checked, so a refusal
        // does not leave it set.
        bool resigned = current->resignFirstResponder();
        window->setKeyboardHeld(false);
        if (!resigned) return false;
    }
    window->setFirstResponder(this);
    return true;
}

bool UIResponder::resignFirstResponder() {
    UIWindow* window = windowOf(this);
    // A responder without the status leaves the current one alone.
    if (window && window->firstResponder() == this) window->setFirstResponder(nullptr);
    return true;
}

bool UIResponder::isFirstResponder() const {
    UIWindow* window = windowOf(this);
    return window && window->firstResponder() == this;
}

void UIResponder::touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {
    // With no next responder the touch goes no further.
    if (UIResponder* next = nextResponder()) next->touchesBegan(touches, event);
}

void UIResponder::touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) {
    if (UIResponder* next = nextResponder()) next->touchesMoved(touches, event);
}

void UIResponder::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    if (UIResponder* next = nextResponder()) next->touchesEnded(touches, event);
}

void UIResponder::touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) {
    if (UIResponder* next = nextResponder()) next->touchesCancelled(touches, event);
}
