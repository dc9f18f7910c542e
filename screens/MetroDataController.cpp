#include "screens/MetroDataController.h"

#include "bridge/BridgeCaller.h"
#include "screens/BaseViewController.h"
#include "screens/ScreenConstants.h"

void MetroDataController::tapOnDisclosure(std::uint64_t) {
    auto controller = screenViewController();
    ScreenDataPtr screen = controller ? controller->screen() : nullptr;
    if (!screen) return;
    if (screen->id == SCREEN_HOME) BridgeCaller::resetBridgeUrl();
    screen->swapForOneSegue({}, [&] { controller->performSegueWithIdentifier(screen->toSegue, Value(controller)); });
}
