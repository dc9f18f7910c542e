#pragma once

// The application object: its delegate, windows and key window, the counter of ignored
// interaction, status-bar settings, the network activity flag, opened URLs (recorded, for
// tests and the log, and handed to the desktop in a window) and the life-cycle notifications.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/DeviceProfile.h"

// Posted on the default notification center.
inline constexpr const char* UIApplicationWillChangeStatusBarOrientationNotification = "UIApplicationWillChangeStatusBarOrientationNotification";
inline constexpr const char* UIApplicationDidChangeStatusBarOrientationNotification = "UIApplicationDidChangeStatusBarOrientationNotification";
inline constexpr const char* UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* UIApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";

class UIWindow;
class UIApplication;
using UIWindowPtr = std::shared_ptr<UIWindow>;

enum class UIStatusBarStyle { Default = 0, LightContent = 1 };

class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    virtual bool didFinishLaunchingWithOptions(UIApplication& application) { return true; }
    virtual void applicationWillResignActive(UIApplication& application) {}
    virtual void applicationDidEnterBackground(UIApplication& application) {}
    virtual void applicationWillEnterForeground(UIApplication& application) {}
    virtual void applicationDidBecomeActive(UIApplication& application) {}
    virtual void applicationWillTerminate(UIApplication& application) {}
    virtual UIWindowPtr window() const { return nullptr; }
};

class UIApplication {
public:
    static UIApplication& sharedApplication();

    std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    // Windows made key and visible, oldest first.
    const std::vector<UIWindowPtr>& windows() const { return windows_; }
    UIWindow* keyWindow() const { return keyWindow_.lock().get(); }

    // Touches are dropped while the counter is above zero; an end without a begin does
    // nothing (the counter never goes below zero).
    void beginIgnoringInteractionEvents();
    void endIgnoringInteractionEvents();
    bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }

    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    UIStatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(UIStatusBarStyle style, bool animated = false);
    UIInterfaceOrientation statusBarOrientation() const;
    // The status bar's height: 0 when hidden, else the top safe inset of a notched phone in
    // portrait, else 20 (none on a phone in landscape).
    double statusBarHeight() const;

    bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool visible);

    // Opening URLs is recorded: canOpenURL answers by the scheme against the configured set,
    // openURL records the URL (and logs it) and answers the same. With a desktop opener set,
    // http, https and mailto addresses also go to that program, started without waiting for
    // it; one that cannot be started makes openURL answer false and records nothing.
    bool canOpenURL(const std::string& url) const;
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    void setOpenableSchemes(std::set<std::string> schemes) { openableSchemes_ = std::move(schemes); }
    // The desktop's opener ("xdg-open"), set for a person at a window; empty (headless runs,
    // scripts, tests) keeps addresses recorded only.
    const std::string& desktopOpener() const { return desktopOpener_; }
    void setDesktopOpener(std::string program) { desktopOpener_ = std::move(program); }

    // Life cycle as the system would drive it; tests trigger them.
    void triggerWillResignActive();
    void triggerDidEnterBackground();
    void triggerWillEnterForeground();
    void triggerDidBecomeActive();
    void triggerWillTerminate();

    // Start-up and tests: forget windows, counters, flags and recorded URLs.
    void reset();

private:
    friend class UIWindow;
    UIApplication();
    void addWindow(const UIWindowPtr& window);
    void makeKey(const UIWindowPtr& window);
    void removeWindow(const UIWindow* window);

    std::shared_ptr<UIApplicationDelegate> delegate_;
    std::vector<UIWindowPtr> windows_;
    std::weak_ptr<UIWindow> keyWindow_;
    int ignoring_ = 0;
    bool statusBarHidden_ = false;
    UIStatusBarStyle statusBarStyle_ = UIStatusBarStyle::Default;
    bool networkActivity_ = false;
    std::vector<std::string> openedURLs_;
    std::set<std::string> openableSchemes_;
    std::string desktopOpener_;
};
