#pragma once

// A small screen for tests of the person's path: a "Connect" button that raises an alert
// "Connected" with an "OK" button, an action "onHelp:" no control sends, which opens
// "https://example.org/help", and a record of what happened.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/ActionTable.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

class ScriptedScreen : public UIViewController, public UIAlertViewDelegate {
public:
    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::vector<std::string> events;
    void viewDidLoad() override;
    void onHelp(const Value& sender);
    void alertViewClickedButtonAtIndex(UIAlertView& alert, std::int64_t index) override;
};

// Launches a window whose root is a navigation controller around a ScriptedScreen.
class ScriptedDelegate : public UIApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(UIApplication& application) override;
    UIWindowPtr window() const override { return window_; }
    std::shared_ptr<ScriptedScreen> screen;

private:
    UIWindowPtr window_;
};
