#pragma once

// The interface resource: the main window, whose root is a navigation controller holding the
// first screen.

#include <memory>

#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

class MainInterface {
public:
    MainInterface() = delete;
    static UIWindowPtr load();
    // The navigation controller at the window's root, or nullptr.
    static UINavigationController* navigationController(const UIWindowPtr& window);
};
