// The process entry: hands the interface to the platform's main loop.

#include <memory>

#include "platform/ui/UIApplicationMain.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace {

// Until the application's own delegate and first screen exist: an empty screen under a
// navigation bar titled with the application's name.
class FirstScreenDelegate : public UIApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(UIApplication&) override {
        auto screen = std::make_shared<UIViewController>();
        screen->setTitle("Stelvane");
        window_ = std::make_shared<UIWindow>();
        window_->setRootViewController(std::make_shared<UINavigationController>(screen));
        window_->makeKeyAndVisible();
        return true;
    }
    UIWindowPtr window() const override { return window_; }

private:
    UIWindowPtr window_;
};

}  // namespace

int main(int argc, char** argv) { return UIApplicationMain(argc, argv, std::make_shared<FirstScreenDelegate>()); }
