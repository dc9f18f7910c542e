#include "screens/MetroDataController.h"

#include "bridge/BridgeCaller.h"
#include "screens/BaseViewController.h"
#include "screens/ScreenConstants.h"
#include "screens/SegueRequest.h"

void MetroDataController::tapOnDisclosure(std::uint64_t) {
    auto controller = screenViewController();
    ScreenDataPtr screen = controller ? controller->screen() : nullptr;
    if (!screen) return;
    if (screen->id == SCREEN_HOME) BridgeCaller::resetBridgeUrl();
    SegueRequest::of(screen.get())->performFrom(*controller);
}
