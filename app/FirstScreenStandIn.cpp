#include "app/FirstScreenStandIn.h"

#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "platform/foundation/NSBundle.h"
#include "platform/ui/UINavigationController.h"

void FirstScreenStandIn::viewDidLoad() {
    UIViewController::viewDidLoad();
    screen_ = QuorAppDelegate::ApplicationDelegate()->GetScreen("SCREEN_BRIDGE", nullptr);
    setTitle(NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleDisplayName").stringValue());
}

void FirstScreenStandIn::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (UINavigationController* navigation = navigationController()) navigation->setToolbarHidden(false, false);
    if (auto style = QuorAppDelegate::ApplicationDelegate()->currentStyle()) style->applyStyle(*this);
}
