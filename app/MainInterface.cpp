#include "app/MainInterface.h"

#include "platform/ui/UIStoryboard.h"

UIWindowPtr MainInterface::load() {
    auto window = std::make_shared<UIWindow>();
    // The storyboard's first scene: a grid alone on its stack, which makes itself the bridge list.
    window->setRootViewController(UIStoryboard::mainStoryboard()->instantiateInitialViewController());
    return window;
}

UINavigationController* MainInterface::navigationController(const UIWindowPtr& window) {
    return window ? dynamic_cast<UINavigationController*>(window->rootViewController().get()) : nullptr;
}
