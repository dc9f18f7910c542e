#pragma once

// The screens of the Windows module after log-on: five menus, sixteen bridge lists and four
// action records (tiles that run a method of the data controller instead of opening a
// screen). The screen registry hands it every id asked for under a Windows screen.

#include <memory>
#include <string>

#include "screens/Parent.h"
#include "screens/WindowsBridgeScreenData.h"

class WindowsScreenFactory {
public:
    WindowsScreenFactory() = delete;

    // A new record for the id; an id the module does not know gives one holding only its
    // id, application and the parent's next segue.
    static std::shared_ptr<WindowsBridgeScreenData> GetScreen(const std::string& screenId, const ParentPtr& parent);
};
