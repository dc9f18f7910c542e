#include "app/MainInterface.h"

#include "app/FirstScreenStandIn.h"

UIWindowPtr MainInterface::load() {
    auto window = std::make_shared<UIWindow>();
    window->setRootViewController(std::make_shared<UINavigationController>(std::make_shared<FirstScreenStandIn>()));
    return window;
}

UINavigationController* MainInterface::navigationController(const UIWindowPtr& window) {
    return window ? dynamic_cast<UINavigationController*>(window->rootViewController().get()) : nullptr;
}
