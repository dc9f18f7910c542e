#pragma once

// The screen framework's answer to screen lookups. The application delegate's GetScreen
// hands both arguments to the registry the screen framework registers at start-up
// (StelvaneAppDelegate::setScreenRegistry) and answers what it returns: a new description at
// every call. The framework's own types are only named here.

#include <memory>
#include <string>

class ScreenData;
class Parent;

class ScreenRegistry {
public:
    virtual ~ScreenRegistry() = default;
    virtual std::shared_ptr<ScreenData> GetScreen(const std::string& screenId, const std::shared_ptr<Parent>& parent) = 0;
};
