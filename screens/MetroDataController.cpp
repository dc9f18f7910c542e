/*
 * A tap performs the segue of the host's current screen whatever row it names, and does nothing
 * when the host, its screen or the source is missing.
 */
#include "screens/MetroDataController.h"

#include "bridge/BridgeCaller.h"
#include "platform/ui/UIViewController.h"
#include "screens/ScreenConstants.h"
#include "screens/ScreenData.h"
#include "screens/SegueRequest.h"

void MetroDataController::tapOnDisclosure(std::uint64_t) {
    auto controller = host();
    auto source = viewController();
    ScreenDataPtr screen = controller ? controller->screen() : nullptr;
    if (!screen || !source) return;
    if (screen->id == SCREEN_HOME) BridgeCaller::resetBridgeUrl();
    SegueRequest::of(screen.get())->performFrom(*source);
}
